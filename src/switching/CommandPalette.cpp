/*
 * Runs a floating palette of windows grouped by application. The panel is made from the factory at
 * the first show. Each show refreshes the state and places the panel on the main screen. Keys and
 * row clicks end in focusWindow, which raises the window and hides the panel. The first show also
 * asks once for Screen Recording access and, if it is still missing after kRecheckDelay, calls
 * showPermissionNotice.
 */
#include "switching/CommandPalette.h"

#include "switching/SwitchingLog.h"
#include "switching/SwitchingLogText.h"
#include "ui/PanelNavigationKeys.h"

#include "windows/ScreenGeometry.h"
#include "windows/WindowManagerService.h"

#include <QElapsedTimer>
#include <QPointer>

#include <utility>

namespace kelo::switching {

CommandPalette::CommandPalette(platform::Platform& platform, CommandPaletteState& state,
                               WindowThumbnails& thumbnails, QObject* parent)
    : QObject(parent), platform_(platform), state_(state), thumbnails_(thumbnails),
      panel_(kFades, &platform.scheduler(), lcSwitching, "the command palette has no panel") {
    connect(&state_, &CommandPaletteState::searchTextChanged, this, [this] {
        // The view's reaction to typing: the selection stays inside the matches.
        state_.clampSelection();
        qCDebug(lcSwitching).noquote() << logtext::kPaletteQuery << state_.searchText() << "matches"
                                       << state_.filteredGroups().size() << "groups";
    });
}

CommandPalette::~CommandPalette() = default;

const QString& CommandPalette::noticeMessage() {
    // Built on the first call and kept for the program's life; the notice gets it together with
    // kNoticeTitle and kSettingsLink.
    static const QString text = QStringLiteral(
        "Live window thumbnails in the Command Palette need Screen Recording access.\n\n"
        "Go to System Settings → Privacy & Security → Screen Recording, then enable Kelo. The "
        "palette still works without it — cards just show app icons instead of previews.");
    return text;
}

void CommandPalette::setupCommandPalettePanel(const SurfaceFactory& factory) {
    if (!factory)
        return;
    // The first callback builds the surface from the shared state when the panel is made; the
    // second wires the view root's click signals to the row slots.
    panel_.setUp([this, factory] { return factory(state_); },
                 [this](QObject& root) {
                     // Queued: a click changes the selection and may raise a window and
                     // hide the panel, rebuilding its rows, which must not happen inside
                     // the row's own click handler.
                     connect(&root, SIGNAL(windowClicked(int, int)), this,
                             SLOT(clickWindowRow(int, int)), Qt::QueuedConnection);
                     connect(&root, SIGNAL(groupClicked(int)), this, SLOT(clickGroupRow(int)),
                             Qt::QueuedConnection);
                 });
}

bool CommandPalette::makePanel() {
    return panel_.make() != nullptr;
}

Rect CommandPalette::panelFrame(const platform::ScreenInfo& screen) {
    return ui::FloatingPanel::centredFrame(screen, {kPanelWidth, kPanelHeight}, kRaise);
}

void CommandPalette::showCommandPalette() {
    if (!makePanel())
        return;
    // Other panels are hidden before this one takes the screen and the keyboard.
    if (hideOtherPanels)
        hideOtherPanels();
    requestScreenRecordingIfNeeded();
    // Times refresh alone for listedIn, then the whole show for the last figure in the log.
    QElapsedTimer listing;
    listing.start();
    state_.refresh();
    const qint64 listedIn = listing.elapsed();
    auto screen = windows::ScreenGeometry::mainOrFirst(platform_.screens());
    // Without any screen the show stops here, after the panel was made and the state refreshed;
    // nothing is put on screen.
    if (!screen)
        return;
    panel_->surface().setFrame(panelFrame(*screen), *screen);
    panel_->orderFront();
    state_.setFocusSearch(true);
    QPointer<CommandPalette> self(this);
    // The monitor holds only a QPointer, so a key that arrives after the palette is destroyed
    // passes through instead of calling into it.
    panel_->installKeyMonitor([self](const ui::PanelKeyEvent& e) {
        return self ? self->handleCommandPaletteKey(e) : ui::KeyVerdict::pass;
    });
    panel_->fadeIn();
    std::size_t windows = 0;
    for (const auto& g : state_.allGroups())
        windows += g.windows.size();
    qCDebug(lcSwitching) << logtext::kPaletteShown << state_.allGroups().size() << "groups,"
                         << windows << "windows; listed in" << listedIn << "ms, shown in"
                         << listing.elapsed() << "ms";
    emit shown();
}

void CommandPalette::hide(ui::PanelExit exit) {
    // When dismiss reports that nothing was hidden, the thumbnails stay and onHidden is not
    // called.
    if (!panel_ || !panel_->dismiss())
        return;
    thumbnails_.removeAllObjects();
    qCDebug(lcSwitching) << "palette hidden";
    if (onHidden)
        onHidden(exit);
}

void CommandPalette::toggle() {
    ui::FloatingPanel::togglePanel(panel_.get(), this, &CommandPalette::showCommandPalette,
                                   &CommandPalette::hideCommandPalette);
}

ui::KeyVerdict CommandPalette::handleCommandPaletteKey(const ui::PanelKeyEvent& event) {
    if (!panel_ || !panel_->isVisible())
        return ui::KeyVerdict::pass;
    // The notice over the palette answers its own Return and Escape.
    if (noticeShown && noticeShown())
        return ui::KeyVerdict::pass;
    return ui::answerNavigationKey(
        event.key,
        [this] {
            if (auto w = state_.selectedWindow())
                focusWindow(*w);
            else
                hideCommandPalette();
        },
        [this] { hideCommandPalette(); }, [this](int delta) { state_.moveSelection(delta); });
}

void CommandPalette::focusWindow(const windows::WindowInfo& window) {
    // By its number, never by its title: two windows of an app may share one.
    // Raising the window also brings its application to the front; activating
    // the application as well could bring up another of its windows, so that
    // is only the fallback when the window itself is gone.
    windows::WindowManagerService service(&platform_);
    bool raised = false;
    if (auto target = service.axWindow(window))
        raised = service.raise(*target);
    // Activation is skipped when applications() no longer knows the process, so a window of an app
    // that quit only closes the palette.
    if (!raised && platform_.applications().app(window.pid))
        platform_.applications().activate(window.pid);
    qCDebug(lcSwitching).noquote() << "palette raised window" << window.windowID << "of"
                                   << window.appName << (raised ? "" : "(gone)");
    hide(ui::PanelExit::movedOn);
}

void CommandPalette::requestScreenRecordingIfNeeded() {
    // didRequest_ limits the request to one per palette object: a user who denies access is not
    // asked again on later shows.
    if (didRequest_)
        return;
    didRequest_ = true;
    if (platform_.permissions().screenCaptureAllowed())
        return;
    platform_.permissions().requestScreenCapture();
    QPointer<CommandPalette> self(this);
    // The timer is kept in recheckTimer_ and goes through a QPointer, so a palette destroyed
    // meanwhile is not touched.
    recheckTimer_ = platform_.scheduler().singleShot(kRecheckDelay, [self] {
        if (self)
            self->recheckScreenRecording();
    });
}

void CommandPalette::recheckScreenRecording() {
    if (platform_.permissions().screenCaptureAllowed())
        return;
    // The notice opens over the palette: give it the keyboard.
    if (panel_ && panel_->isVisible())
        panel_->surface().resignKey();
    if (showPermissionNotice)
        showPermissionNotice(kNoticeTitle, noticeMessage(), kSettingsLink);
}

void CommandPalette::noticeClosed() {
    // A palette that was hidden while the notice was up is not brought back.
    if (isShown())
        panel_->surface().makeKeyAndOrderFront();
}

void CommandPalette::clickWindowRow(int group, int row) {
    // The click moves the selection first, so the window focused is the one selectedWindow reports
    // for that group and row.
    state_.setGroupIndex(group);
    state_.setRowIndex(row);
    if (auto w = state_.selectedWindow())
        focusWindow(*w);
}

void CommandPalette::clickGroupRow(int group) {
    state_.setGroupIndex(group);
    // The selection moves to the group's first row even when the group index is out of range.
    state_.setRowIndex(0);
    const auto& groups = state_.filteredGroups();
    if (group < 0 || group >= int(groups.size()))
        return;
    // Only a group with a single window is focused on click; with three windows, for example, the
    // click only selects row 0.
    if (groups[std::size_t(group)].windows.size() < 2) {
        const windows::WindowInfo window = groups[std::size_t(group)].windows.front();
        focusWindow(window);
    }
}

} // namespace kelo::switching
