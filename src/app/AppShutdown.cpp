// AppDelegate's end: what stops before the process ends, the quit button, and
// what the delegate lets go of as it goes.
#include "app/AppDelegate.h"

#include "app/AppLog.h"
#include "app/AppLogText.h"

#include <QCoreApplication>

namespace kelo::app {

AppDelegate::~AppDelegate() {
    // The engine outlives the delegate: no picture request may reach the
    // palette's state once it is gone.
    if (engine_ && engine_->imageProvider(QStringLiteral("palette")) == paletteImages_)
        engine_->removeImageProvider(QStringLiteral("palette"));
    if (workspaceObserver_)
        workspaceObserver_->stop();
    // The popover hides as it goes: no close handling on a half-gone delegate.
    if (statusPopover_)
        statusPopover_->disconnect(this);
    if (dragController_ && dragsnap::WindowDragController::current() == dragController_.get())
        dragsnap::WindowDragController::setCurrent(nullptr);
    if (hotkeyManager_ && HotkeyManager::current() == hotkeyManager_.get())
        HotkeyManager::setCurrent(nullptr);
}

void AppDelegate::applicationWillTerminate() {
    // The hotkey monitor ends with the process; the drag controller hides its
    // preview and picker on the way out, and the sampler's worker ends while
    // the counters it reads still exist.
    if (workspaceObserver_)
        workspaceObserver_->stop();
    if (dragController_)
        dragController_->stop();
    if (statusPopover_)
        systemMonitor().shutdown();
    qCDebug(lcApp) << logtext::kQuitting;
}

void AppDelegate::quitApplication() {
    QCoreApplication::quit();
}

} // namespace kelo::app
