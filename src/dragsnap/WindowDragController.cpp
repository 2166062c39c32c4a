// WindowDragController: its making and ending, the running controller, the
// settings it reads, and the listening: the input monitor started, retried until
// it can start, and stopped.
#include "dragsnap/WindowDragController.h"

#include "platform/SettingKeys.h"

#include "dragsnap/DragLog.h"
#include "dragsnap/DragTargetPickerOverlay.h"
#include "dragsnap/TimerRetirement.h"

#include "windows/SnapPreviewOverlay.h"

#include "platform/Settings.h"

namespace kelo::dragsnap {

// A QPointer, so it turns null by itself when the controller it names is destroyed.
QPointer<WindowDragController> WindowDragController::current_;

// Uses the process-wide platform and the shared preview and picker overlays, with no parent.
WindowDragController::WindowDragController()
    : WindowDragController(platform::Platform::current(), windows::SnapPreviewOverlay::shared(),
                           DragTargetPickerOverlay::shared()) {}

WindowDragController::WindowDragController(platform::Platform& platform,
                                           windows::SnapPreviewOverlay& preview,
                                           DragTargetPickerOverlay& picker, QObject* parent)
    : QObject(parent), platform_(platform), preview_(preview), picker_(picker),
      windowService_(&platform) {
    // The window-system signals are connected here for the controller's whole life; the input
    // monitor's signals are connected only in start().
    connect(&platform_.windows(), &platform::WindowSystem::frameChanged, this,
            &WindowDragController::onFrameChanged);
    connect(&platform_.windows(), &platform::WindowSystem::windowClosed, this,
            &WindowDragController::onWindowClosed);
}

WindowDragController::~WindowDragController() {
    // stop() retires the retry timer, drops the monitor and clears current_ when it names this
    // controller.
    stop();
    // A glide still running keeps itself alive through its timer; with the
    // controller gone nothing would ever end it.
    for (const auto& weakAnimation : animations_)
        if (auto a = weakAnimation.lock())
            a->cancel();
}

// Null when no controller was set or the one set has been destroyed.
WindowDragController* WindowDragController::current() {
    return current_.data();
}

void WindowDragController::setCurrent(WindowDragController* controller) {
    current_ = controller;
}

bool WindowDragController::dragSnapEnabled() const {
    // Read from the shared settings on each call, so a changed setting counts from the next check.
    return readFlag(Settings::shared(), settingkeys::dragSnapEnabled);
}

bool WindowDragController::adjacentResizeEnabled() const {
    return readFlag(Settings::shared(), settingkeys::adjacentResizeEnabled);
}

void WindowDragController::playHaptic() {
    platform_.haptics().alignment();
}

// MARK: listening

void WindowDragController::start() {
    // Without accessibility trust no monitor is made; the retry timer only polls the trust.
    if (!platform_.permissions().accessibilityTrusted()) {
        scheduleRetry();
        return;
    }
    // The monitor is made once and kept after a failed start, so a later start() reuses it without
    // connecting its signals twice.
    if (!monitor_) {
        monitor_ = platform_.createInputMonitor();
        if (monitor_) {
            connect(monitor_.get(), &platform::InputMonitor::mouseEvent, this,
                    &WindowDragController::onMouseEvent);
            connect(monitor_.get(), &platform::InputMonitor::keyDown, this,
                    &WindowDragController::onKeyDown);
            connect(monitor_.get(), &platform::InputMonitor::modifiersChanged, this,
                    &WindowDragController::onModifiers);
        }
    }
    // A platform that gives no monitor and a monitor that will not start both go to the retry.
    if (!monitor_ ||
        !monitor_->start(platform::InputMonitor::Mouse | platform::InputMonitor::Keys)) {
        qCCritical(lcDrag, "CGEvent.tapCreate returned nil — drag-to-snap will not function");
        scheduleRetry();
        return;
    }
    // Ends a retry still pending when start() was called directly.
    retireTimer(platform_.scheduler(), retryTimer_);
    qCDebug(lcDrag, "event tap created and enabled");
}

void WindowDragController::scheduleRetry() {
    retireTimer(platform_.scheduler(), retryTimer_);
    QPointer<WindowDragController> weak(this);
    // The QPointer keeps a tick from touching a destroyed controller; a tick retires its own timer
    // through the scheduler before start(), which may schedule a new retry.
    retryTimer_ = platform_.scheduler().repeating(kRetryInterval, [weak] {
        if (!weak || !weak->platform_.permissions().accessibilityTrusted())
            return;
        retireTimer(weak->platform_.scheduler(), weak->retryTimer_);
        weak->start();
    });
}

void WindowDragController::stop() {
    retireTimer(platform_.scheduler(), retryTimer_);
    if (monitor_) {
        monitor_->stop();
        // Disconnecting stops further events from this monitor from reaching the handlers.
        monitor_->disconnect(this);
        monitor_.reset();
    }
    session_.reset();
    notifiedFrame_.reset();
    disarmMoveStart();
    endCarriedMove();
    pendingDrag_.reset();
    // A running animation keeps itself alive until it ends.
    activeAnimator_.reset();
    endDragPreview();
    picker_.hide();
    // A different controller set as current stays current.
    if (current_ == this)
        current_ = nullptr;
}

} // namespace kelo::dragsnap
