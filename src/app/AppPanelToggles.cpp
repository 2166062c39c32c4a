// AppDelegate's panels: opening and closing the popover, the switcher, the
// clipboard history, the palette and the settings window, and the dashboard
// footer's cleaning mode.
#include "app/AppDelegate.h"

#include "app/AppLog.h"

#include "cleaning/CleaningModeController.h"

namespace kelo::app {

void AppDelegate::toggleStatusPopover() {
    // No host shows the item: it has nothing to hang the popover from.
    if (!statusItem_ || !statusItem_->isInTray() || !statusPopover_)
        return;
    // A click on the tray item always closes the floating panels: one that kept
    // the keyboard would take the focus from the dashboard, which closes at once.
    hideFloatingPanels();
    if (statusPopover_->isShown()) {
        statusPopover_->closePopover();
        return;
    }
    openStatusPopover(statusItem_->geometry());
}

void AppDelegate::openStatusPopover(std::optional<QRect> anchor) {
    if (!statusPopover_ || statusPopover_->isShown())
        return;
    // Live figures, fresh sound and backlight values and today's usage before it shows.
    systemMonitor().start();
    monitorControls().refreshVolume();
    monitorControls().refreshBrightness();
    // A volume changed elsewhere shows while it is open.
    monitorControls().startFollowing();
    insights().refresh();
    statusPopover_->open(anchor);
}

void AppDelegate::closeStatusPopover() {
    if (statusPopover_)
        statusPopover_->closePopover();
}

void AppDelegate::popoverDidClose() {
    // The one place the sampler stops, and the sound stops being followed.
    systemMonitor().stop();
    monitorControls().stopFollowing();
    qCDebug(lcApp) << "popover closed";
}

void AppDelegate::startCleaningMode(int seconds) {
    cleaning::CleaningModeController::shared().start(seconds);
}

void AppDelegate::togglePanel(QWindow* panel, const std::function<void()>& show,
                              const std::function<void()>& hide) {
    ui::FloatingPanel::toggle(panel && panel->isVisible(), show, hide);
}

void AppDelegate::showHUD() {
    if (switcher_)
        switcher_->showHUD();
}

void AppDelegate::hideHUD() {
    if (switcher_)
        switcher_->hideHUD();
}

void AppDelegate::showClipboardPanel() {
    if (clipboardPanel_)
        clipboardPanel_->showClipboardPanel();
}

void AppDelegate::hideClipboardPanel() {
    if (clipboardPanel_)
        clipboardPanel_->hideClipboardPanel();
}

void AppDelegate::showCommandPalette() {
    if (palette_)
        palette_->showCommandPalette();
}

void AppDelegate::hideCommandPalette() {
    if (palette_)
        palette_->hideCommandPalette();
}

void AppDelegate::hideFloatingPanels() {
    // All at once: none takes the keyboard back from another on its way out.
    panelStack_.hideAll();
    hideHUD();
    hideClipboardPanel();
    hideCommandPalette();
}

void AppDelegate::openSettingsWindow() {
    closeStatusPopover();
    hideFloatingPanels();
    if (!settingsWindow_) {
        if (!services_.settingsWindow)
            return;
        QPointer<AppDelegate> self(this);
        ShortcutStore& store = services_.shortcuts ? *services_.shortcuts : ShortcutStore::shared();
        settingsWindow_ =
            services_.settingsWindow({platform_, qmlEngine(), store,
                                      [self](bool hold) {
                                          if (self && self->hotkeyManager_)
                                              self->hotkeyManager_->setSuspended(hold);
                                      },
                                      hotkeyManager_.get()});
        if (!settingsWindow_)
            return;
    }
    settingsWindow_->show();
    settingsWindow_->raise();
    settingsWindow_->requestActivate();
}

} // namespace kelo::app
