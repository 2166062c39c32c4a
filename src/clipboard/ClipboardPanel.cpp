/*
 * Drives the clipboard history panel. setupClipboardPanel keeps the factory, and the first show
 * builds the surface from it. Each show remembers the active window as the paste target, resets
 * the service's search and selection, refreshes the model, places and fades in the panel, and
 * installs a key monitor. Keys and clicks end in pasteClipboardItem: the service writes the entry
 * to the clipboard, then the panel either just hides or hides and hands the remembered window to
 * pasteBack_. The model follows the service only while the panel is shown.
 */
#include "clipboard/ClipboardPanel.h"

#include "clipboard/ClipboardLog.h"
#include "clipboard/ClipboardLogText.h"

#include "ui/PanelNavigationKeys.h"
#include "windows/ScreenGeometry.h"

#include <QPointer>

#include <utility>

namespace kelo::clipboard {

using ui::KeyVerdict;

ClipboardPanel::ClipboardPanel(platform::Platform& platform, ClipboardService& service,
                               QObject* parent)
    : QObject(parent), platform_(platform), service_(service), model_(service),
      pasteBack_(platform.windows(), platform.keyInjection(), platform.scheduler()),
      panel_(kFades, &platform.scheduler(), lcClipboard, "the clipboard history has no panel") {}

ClipboardPanel::~ClipboardPanel() = default;

void ClipboardPanel::setupClipboardPanel(const SurfaceFactory& factory) {
    if (!factory)
        return;
    const bool setUp =
        panel_.setUp([this, factory] { return factory(service_, model_); },
                     [this](QObject& root) {
                         // Queued: the paste hides the panel and may reload
                         // its rows, which must not happen inside the row's
                         // own click handler.
                         connect(&root, SIGNAL(picked(int)), this, SLOT(pickedFromView(int)),
                                 Qt::QueuedConnection);
                         connect(&root, SIGNAL(popupOpenChanged()), this, SLOT(viewPopupChanged()));
                     });
    // The model stops following only when the surface was set up; a failed setup leaves it as it
    // was.
    if (!setUp)
        return;
    // Hidden: the rows are built when it shows.
    model_.setFollowing(false);
}

bool ClipboardPanel::makePanel() {
    return panel_.make() != nullptr;
}

Rect ClipboardPanel::panelFrame(const platform::ScreenInfo& screen) {
    return ui::FloatingPanel::centredFrame(screen, {kWidth, kHeight}, kRaise);
}

void ClipboardPanel::showClipboardPanel() {
    if (!makePanel())
        return;
    auto screen = windows::ScreenGeometry::mainOrFirst(platform_.screens());
    if (!screen)
        return; // nowhere to put it
    if (onShow)
        onShow();
    // Before the panel takes the focus: the window to paste into.
    returnWindow_.reset();
    // The target is read before orderFront takes the focus. A window whose pid is unknown still
    // counts as a target; only Kelo's own process is skipped.
    if (auto active = platform_.windows().activeWindow()) {
        auto pid = platform_.windows().pidOf(*active);
        if (!pid || *pid != platform_.applications().ownPid())
            returnWindow_ = active;
    }
    // The search is cleared and row 0 selected before refresh, so the model builds its rows for
    // the empty query rather than the previous one.
    service_.reload();
    service_.setSearchText(QString());
    service_.setSelectedIndex(0);
    model_.refresh();
    model_.setFollowing(true);
    panel_->surface().setFrame(panelFrame(*screen), *screen);
    panel_->orderFront();
    service_.setFocusSearch(true);
    // The monitor can outlive this object; through the QPointer it then passes every key instead
    // of calling into a destroyed panel.
    QPointer<ClipboardPanel> self(this);
    panel_->installKeyMonitor([self](const ui::PanelKeyEvent& e) {
        return self ? self->handleClipboardKey(e) : ui::KeyVerdict::pass;
    });
    panel_->fadeIn();
    qCDebug(lcClipboard) << "history shown with" << model_.count() << "rows";
}

void ClipboardPanel::hide(ui::PanelExit exit) {
    // Nothing is reset or reported unless the panel exists and dismiss() answers true, so onHidden
    // is never told about a panel that was never made.
    if (!panel_ || !panel_->dismiss())
        return;
    service_.setSearchText(QString());
    model_.setFollowing(false);
    qCDebug(lcClipboard) << logtext::kHistoryHidden;
    if (onHidden)
        onHidden(exit);
}

void ClipboardPanel::viewPopupChanged() {
    const QObject* root = panel_ ? panel_->surface().contentRoot() : nullptr;
    qCDebug(lcClipboard) << (root && root->property("popupOpen").toBool() ? logtext::kPopupOpened
                                                                          : logtext::kPopupClosed);
}

void ClipboardPanel::toggle() {
    ui::FloatingPanel::togglePanel(panel_.get(), this, &ClipboardPanel::showClipboardPanel,
                                   &ClipboardPanel::hideClipboardPanel);
}

ui::KeyVerdict ClipboardPanel::handleClipboardKey(const ui::PanelKeyEvent& event) {
    if (!panel_ || !panel_->isVisible())
        return ui::KeyVerdict::pass;
    // The row menu or the clear confirmation answers every key while it is open.
    if (QObject* root = panel_->surface().contentRoot();
        root && root->property("popupOpen").toBool())
        return ui::KeyVerdict::pass;
    return ui::answerNavigationKey(
        event.key,
        [this] {
            const auto rows = service_.visibleItems();
            const int i = service_.selectedIndex();
            // The selection can point past the visible rows when the search narrowed them;
            // confirming then only hides the panel.
            if (i >= 0 && i < rows.size())
                pasteClipboardItem(rows[i]);
            else
                hideClipboardPanel();
        },
        [this] { hideClipboardPanel(); }, [this](int delta) { moveSelection(delta); });
}

void ClipboardPanel::moveSelection(int delta) {
    // The rows shown, at most kVisibleLimit of the matches.
    const qint64 v = service_.visibleItems().size();
    if (v == 0)
        return;
    // The double modulo wraps both ways. With 5 rows, row 0 and delta -1 give (-1 % 5 + 5) % 5 =
    // 4, the last row; row 4 and delta +1 give 0. The qint64 arithmetic keeps index plus delta
    // from overflowing int.
    const qint64 next = ((service_.selectedIndex() + delta) % v + v) % v;
    service_.setSelectedIndex(int(next));
}

void ClipboardPanel::pickedFromView(int row) {
    if (auto* item = model_.itemAt(row))
        pasteClipboardItem(item);
}

void ClipboardPanel::pasteClipboardItem(store::ClipboardItem* item) {
    if (!item)
        return;
    service_.copyToPasteboard(item);
    // With Kelo's own window in front, or none, the entry is only copied.
    if (!returnWindow_) {
        hideClipboardPanel();
        return;
    }
    // The panel hides as movedOn before the paste-back starts, so the keystroke reaches the
    // remembered window rather than the panel.
    hide(ui::PanelExit::movedOn);
    pasteBack_.start(*returnWindow_);
}

} // namespace kelo::clipboard
