// AppDelegate's launch: the steps in their order, each making or starting one
// part of the program (the panels' steps are in AppPanelSetup.cpp, the hotkeys'
// in AppHotkeyDispatch.cpp, the notice's in AppPermissionNotice.cpp).
#include "app/AppDelegate.h"

#include "app/AppLog.h"
#include "app/AppLogText.h"

#include "cleaning/CleaningModeController.h"
#include "platform/SettingKeys.h"

#include <QGuiApplication>

namespace kelo::app {

void AppDelegate::applicationDidFinishLaunching() {
    if (launched_)
        return;
    launched_ = true;
    setActivationPolicyAccessory();
    setupStatusItem();
    setupPopover();
    setupHUDPanel();
    setupClipboardPanel();
    setupCommandPalettePanel();
    observeAppActivation();
    setupHotkeys();
    setupDragController();
    startClipboardService();
    pruneOldUsageEvents();
    seedRecentApps();
    runCheckAccessibility();
    startCleaningModeForTests();
    qCInfo(lcApp) << logtext::kRunning;
}

void AppDelegate::setActivationPolicyAccessory() {
    // No main window: closing a panel must never end the program.
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

void AppDelegate::setupStatusItem() {
    statusItem_ = std::make_unique<StatusItem>(platform_.trayHost(), this);
    connect(statusItem_.get(), &StatusItem::clicked, this, &AppDelegate::toggleStatusPopover);
    watchForTray();
}

void AppDelegate::observeAppActivation() {
    QPointer<AppDelegate> self(this);
    workspaceObserver_ = std::make_unique<switching::AppActivationObserver>(
        platform_.applications(), hudState(), [self](const platform::RunningApp& app) {
            if (self)
                self->insights().recordActivation(app);
        });
    workspaceObserver_->start();
}

void AppDelegate::setupDragController() {
    auto& picker =
        services_.picker ? *services_.picker : dragsnap::DragTargetPickerOverlay::shared();
    dragController_ =
        std::make_unique<dragsnap::WindowDragController>(platform_, preview(), picker);
    dragsnap::WindowDragController::setCurrent(dragController_.get());
    dragController_->start();
}

void AppDelegate::startClipboardService() {
    // Creating the service opens the store and notes the clipboard's change
    // count: what is on it now is not recorded.
    clipboardService().startPolling();
}

void AppDelegate::pruneOldUsageEvents() {
    // The store opened with the popover's workspaces, or falls back to memory.
    insights().pruneOldEvents();
}

void AppDelegate::seedRecentApps() {
    switching::seedRecentApps(hudState(), platform_.applications());
}

void AppDelegate::startCleaningModeForTests() {
    // The end-to-end tests' way into cleaning mode in the real program:
    // KELO_E2E_CLEANING_SECONDS=<seconds> starts one lock once launched, within the
    // setting's range, so it never locks for longer than a user could choose.
    bool ok = false;
    const qint64 asked = qEnvironmentVariable("KELO_E2E_CLEANING_SECONDS").toLongLong(&ok);
    if (!ok)
        return;
    const qint64 seconds = limitedValue(settingkeys::cleaningDuration, double(asked)).toLongLong();
    platform_.scheduler().post(
        [seconds] { cleaning::CleaningModeController::shared().start(seconds); });
}

} // namespace kelo::app
