// WindowDragController's drop: the release snaps a move into its target, and the
// glides into place, one per window, that a new press or snap of the window ends.
#include "dragsnap/WindowDragController.h"

#include "dragsnap/DragGeometry.h"
#include "dragsnap/DragLog.h"
#include "dragsnap/DragLogText.h"
#include "dragsnap/DragTargetPickerOverlay.h"

namespace kelo::dragsnap {

using windows::SnapEngine::DragMode;

void WindowDragController::handleMouseUp(Point point) {
    qCDebug(lcDrag, "%s: hadSession=%s mode=%s", logtext::kSessionEnded,
            session_ ? "true" : "false", session_ ? modeName(session_->mode) : "none");
    // A move Kelo carries ends where the button went up.
    carryTo(point);
    endCarriedMove();
    // The release is the cursor's last position: a target chosen for an earlier
    // one is brought up to date first.
    if (session_ && commandHeld_ && session_->mode == DragMode::move && session_->tickCursor &&
        *session_->tickCursor != point)
        moveTick(point);
    endDragPreview();
    picker_.hide();
    if (session_ && commandHeld_ && session_->mode == DragMode::move &&
        session_->lastAvailableRect) {
        if (const auto screen = screenUnderCursor(point, platform_.screens()))
            startSnap(*screen);
    }
    session_.reset();
    notifiedFrame_.reset();
    disarmMoveStart();
}

void WindowDragController::startSnap(const CursorScreen& screen) {
    playHaptic();
    const platform::WindowId window = session_->window;
    // A new snap of the same window takes over from its glide still running;
    // other windows' glides run on beside it.
    cancelAnimationOf(window);
    const platform::Pid pid = session_->pid;
    QPointer<WindowDragController> weak(this);
    platform::Platform* platform = &platform_;
    activeAnimator_ = std::make_shared<SnapAnimator>(
        platform_.windows(), platform_.scheduler(), window, session_->lastLiveFrame,
        *session_->lastAvailableRect, [weak, platform, window, pid] {
            // The newest animation may be another window's, still running.
            if (weak && weak->activeAnimator_ && !weak->activeAnimator_->isRunning())
                weak->activeAnimator_.reset();
            // Raising through the window manager activates the window's
            // application too; activating by process only when that failed
            // keeps another window of the same application from coming up.
            if (!windows::WindowManagerService(platform).raise(window) &&
                platform->applications().app(pid))
                platform->applications().activate(pid);
        });
    activeAnimator_->start(refreshInterval(screen.screen.name));
    std::erase_if(animations_, [](const std::weak_ptr<SnapAnimator>& a) { return a.expired(); });
    animations_.push_back(activeAnimator_);
}

void WindowDragController::endGlideOf(platform::WindowId window) {
    std::optional<Rect> target;
    for (const auto& weakAnimation : animations_)
        if (auto a = weakAnimation.lock(); a && a->window() == window && a->isRunning())
            target = a->endFrame();
    cancelAnimationOf(window);
    if (!target)
        return;
    // The glide's last steps may not have reached the window manager yet: they
    // would change the frame after it was read, and the drag would count as a
    // resize of a window left half way. The window takes its target at once,
    // and the frame is read once the window manager has answered.
    windowService_.setFrame(window, *target);
}

void WindowDragController::cancelAnimationOf(platform::WindowId window) {
    for (const auto& weakAnimation : animations_)
        if (auto a = weakAnimation.lock(); a && a->window() == window)
            a->cancel();
    if (activeAnimator_ && activeAnimator_->window() == window)
        activeAnimator_.reset();
}

} // namespace kelo::dragsnap
