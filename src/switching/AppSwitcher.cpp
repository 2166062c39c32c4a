#include "switching/AppSwitcher.h"

#include "switching/SwitchingLog.h"
#include "switching/SwitchingLogText.h"
#include "ui/PanelNavigationKeys.h"

#include "windows/ScreenGeometry.h"

#include <QPointer>

#include <utility>

namespace kelo::switching {

using windows::WindowLayout;

AppSwitcher::AppSwitcher(platform::Platform& platform, HUDState& state,
                         windows::WindowResizeService& resize, windows::SnapPreviewOverlay& preview,
                         QObject* parent)
    : QObject(parent), platform_(platform), state_(state), resize_(resize), preview_(preview),
      panel_(kFades, &platform.scheduler(), lcSwitching, "the app switcher has no panel") {
    connect(&state_, &HUDState::searchTextChanged, this,
            [this] { qCDebug(lcSwitching) << logtext::kSwitcherQuery << state_.searchText(); });
    connect(&state_, &HUDState::rowsChanged, this, [this] { shownRows_ = state_.visibleApps(); });
    connect(&platform_.windows(), &platform::WindowSystem::windowClosed, this,
            &AppSwitcher::appMayHaveQuit);
}

AppSwitcher::~AppSwitcher() = default;

void AppSwitcher::setupHUDPanel(const SurfaceFactory& factory) {
    if (!factory)
        return;
    panel_.setUp([this, factory] { return factory(state_); },
                 [this](QObject& root) {
                     // Queued: the pick hides the panel and may rebuild its rows, which
                     // must not happen inside the row's own click handler.
                     connect(&root, SIGNAL(picked(int)), this, SLOT(pickedFromView(int)),
                             Qt::QueuedConnection);
                 });
}

bool AppSwitcher::makePanel() {
    return panel_.make() != nullptr;
}

Rect AppSwitcher::panelFrame(const platform::ScreenInfo& screen) {
    return ui::FloatingPanel::centredFrame(screen, {kPanelSide, kPanelSide}, kRaise);
}

void AppSwitcher::showHUD() {
    if (!makePanel())
        return;
    auto screen = windows::ScreenGeometry::mainOrFirst(platform_.screens());
    if (!screen)
        return;
    state_.pruneTerminated();
    state_.setSearchText(QString());
    state_.setSelectedIndex(0);
    shownRows_ = state_.visibleApps();
    if (onShow)
        onShow();
    panel_->surface().setFrame(panelFrame(*screen), *screen);
    panel_->orderFront();
    state_.setFocusSearch(true);
    QPointer<AppSwitcher> self(this);
    panel_->installKeyMonitor([self](const ui::PanelKeyEvent& e) {
        return self ? self->handleSwitcherKey(e) : ui::KeyVerdict::pass;
    });
    panel_->fadeIn();
    qCDebug(lcSwitching) << logtext::kSwitcherShown << state_.visibleApps().size() << "rows";
    emit shown();
}

void AppSwitcher::hide(ui::PanelExit exit) {
    if (!panel_ || !panel_->dismiss())
        return;
    state_.setSearchText(QString());
    qCDebug(lcSwitching) << "switcher hidden";
    if (onHidden)
        onHidden(exit);
}

void AppSwitcher::toggle() {
    ui::FloatingPanel::togglePanel(panel_.get(), this, &AppSwitcher::showHUD,
                                   &AppSwitcher::hideHUD);
}

ui::KeyVerdict AppSwitcher::handleSwitcherKey(const ui::PanelKeyEvent& event) {
    if (!panel_ || !panel_->isVisible())
        return ui::KeyVerdict::pass;
    return ui::answerNavigationKey(
        event.key, [this] { activateSelectedApp(); }, [this] { hideHUD(); },
        [this](int delta) { moveHUDSelection(delta); });
}

void AppSwitcher::moveHUDSelection(int delta) {
    const auto n = qint64(state_.visibleApps().size());
    if (n == 0)
        return;
    // Wraps both ways: down from the last row to the first, up from the first
    // to the last.
    qint64 next = ((state_.selectedIndex() + delta) % n + n) % n;
    state_.setSelectedIndex(next);
}

void AppSwitcher::activateSelectedApp() {
    // The row the user sees selected, never another one that took its place
    // since; an app that has quit meanwhile only loses its row.
    const auto rows = shownRows_;
    const qint64 i = state_.selectedIndex();
    if (i < 0 || i >= qint64(rows.size())) {
        hideHUD();
        return;
    }
    const platform::RunningApp& app = rows[std::size_t(i)];
    if (state_.isTerminated(app)) {
        dropEndedApps();
        return;
    }
    switchToApp(app);
}

bool AppSwitcher::bringAWindowOnScreen(const platform::RunningApp& app) {
    // Every window of the app is away (on another desktop, minimized): the
    // first one that comes here is the one placed.
    for (platform::WindowId w : platform_.windows().windowsOfProcess(app.pid))
        if (platform_.windows().bringOnScreen(w, kBringWait)) {
            qCDebug(lcSwitching).noquote() << "brought a window of" << app.name << "here";
            return true;
        }
    return false;
}

void AppSwitcher::appMayHaveQuit() {
    if (!isShown())
        return;
    dropEndedApps();
    QPointer<AppSwitcher> self(this);
    quitCheck_ = platform_.scheduler().singleShot(kQuitRecheck, [self] {
        if (self && self->isShown())
            self->dropEndedApps();
    });
}

void AppSwitcher::dropEndedApps() {
    const std::size_t before = state_.recentApps().size();
    state_.pruneTerminated();
    if (state_.recentApps().size() == before)
        return;
    const auto n = qint64(state_.visibleApps().size());
    if (state_.selectedIndex() >= n)
        state_.setSelectedIndex(std::max<qint64>(0, n - 1));
    qCDebug(lcSwitching) << "switcher rows after an app ended:" << n;
}

void AppSwitcher::pickedFromView(int pid) {
    for (const auto& a : state_.visibleApps())
        if (a.pid == pid) {
            switchToApp(a);
            return;
        }
}

void AppSwitcher::switchToApp(const platform::RunningApp& app) {
    // Kelo's own activations never enter the list, so this is the app the user
    // was in before opening the switcher (or the one before, when they picked
    // that very app).
    std::optional<platform::RunningApp> previous;
    for (const auto& a : state_.recentApps())
        if (a.pid != app.pid && !state_.isTerminated(a)) {
            previous = a;
            break;
        }

    auto left = resize_.snap(app, WindowLayout::leftHalf, kSplit);
    if (!left && bringAWindowOnScreen(app))
        left = resize_.snap(app, WindowLayout::leftHalf, kSplit);
    // Without the picked app beside it, the previous one stays where it is.
    std::optional<Rect> right;
    if (previous && left)
        right = resize_.snap(*previous, WindowLayout::rightHalf, kSplit);
    platform_.applications().activate(app.pid);
    qCDebug(lcSwitching).noquote() << "switched to" << app.name << "beside"
                                   << (previous ? previous->name : QStringLiteral("nothing"));

    // The flash shows where the windows really went, on the screen holding
    // them; with no window placed there is nothing to show.
    if (left || right) {
        const Rect primary = left ? *left : *right;
        const std::optional<Rect> secondary = left ? right : std::nullopt;
        auto screen = windows::ScreenGeometry::screenShowing(
            primary, platform_.screens().screens(),
            windows::ScreenGeometry::mainOrFirst(platform_.screens()));
        if (screen)
            preview_.flash(primary, secondary, std::nullopt, *screen);
    }
    hide(ui::PanelExit::movedOn);
}

} // namespace kelo::switching
