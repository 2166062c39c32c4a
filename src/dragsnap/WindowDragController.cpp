#include "dragsnap/WindowDragController.h"

#include "platform/SettingKeys.h"

#include "dragsnap/DragGeometry.h"
#include "dragsnap/DragLog.h"
#include "dragsnap/DragTargetPickerOverlay.h"
#include "dragsnap/TimerRetirement.h"

#include "windows/SnapPreviewOverlay.h"

#include "platform/Settings.h"

#include <cmath>

namespace kelo::dragsnap {

using windows::SnapEngine::DragMode;

QPointer<WindowDragController> WindowDragController::current_;

namespace {

const char* modeName(const std::optional<DragMode>& mode) {
    if (!mode)
        return "none";
    return *mode == DragMode::move ? "move" : "resize";
}

} // namespace

WindowDragController::WindowDragController()
    : WindowDragController(platform::Platform::current(), windows::SnapPreviewOverlay::shared(),
                           DragTargetPickerOverlay::shared()) {}

WindowDragController::WindowDragController(platform::Platform& platform,
                                           windows::SnapPreviewOverlay& preview,
                                           DragTargetPickerOverlay& picker, QObject* parent)
    : QObject(parent), platform_(platform), preview_(preview), picker_(picker),
      windowService_(&platform) {
    connect(&platform_.windows(), &platform::WindowSystem::frameChanged, this,
            &WindowDragController::onFrameChanged);
    connect(&platform_.windows(), &platform::WindowSystem::windowClosed, this,
            &WindowDragController::onWindowClosed);
}

WindowDragController::~WindowDragController() {
    stop();
    // A glide still running keeps itself alive through its timer; with the
    // controller gone nothing would ever end it.
    for (const auto& weakAnimation : animations_)
        if (auto a = weakAnimation.lock())
            a->cancel();
}

WindowDragController* WindowDragController::current() {
    return current_.data();
}

void WindowDragController::setCurrent(WindowDragController* controller) {
    current_ = controller;
}

bool WindowDragController::dragSnapEnabled() const {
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
    if (!platform_.permissions().accessibilityTrusted()) {
        scheduleRetry();
        return;
    }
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
    if (!monitor_ ||
        !monitor_->start(platform::InputMonitor::Mouse | platform::InputMonitor::Keys)) {
        qCCritical(lcDrag, "CGEvent.tapCreate returned nil — drag-to-snap will not function");
        scheduleRetry();
        return;
    }
    retireTimer(platform_.scheduler(), retryTimer_);
    qCDebug(lcDrag, "event tap created and enabled");
}

void WindowDragController::scheduleRetry() {
    retireTimer(platform_.scheduler(), retryTimer_);
    QPointer<WindowDragController> weak(this);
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
    if (current_ == this)
        current_ = nullptr;
}

// MARK: event plumbing

void WindowDragController::post(std::function<void(WindowDragController&)> handler) {
    pendingDrag_.reset(); // later drags must not overtake this event
    platform_.scheduler().post([handler = std::move(handler)] {
        if (auto* c = current())
            handler(*c);
    });
}

void WindowDragController::postDrag(Point point, bool commandDown) {
    if (pendingDrag_ && pendingDrag_->open && pendingDrag_->commandDown == commandDown) {
        pendingDrag_->point = point;
        return;
    }
    auto pending = std::make_shared<PendingDrag>(PendingDrag{point, commandDown, true});
    pendingDrag_ = pending;
    platform_.scheduler().post([pending] {
        pending->open = false;
        if (auto* c = current()) {
            if (c->pendingDrag_ == pending)
                c->pendingDrag_.reset();
            c->handleDrag(pending->point, pending->commandDown);
        }
    });
}

void WindowDragController::onMouseEvent(const platform::MouseEvent& event) {
    if (!current())
        return;
    const Point p = event.location;
    switch (event.type) {
    case platform::MouseEventType::LeftDown: {
        const bool superHeld = event.modifiers.command;
        post([p, superHeld](WindowDragController& c) { c.handleMouseDown(p, superHeld); });
        break;
    }
    case platform::MouseEventType::LeftUp:
        post([p](WindowDragController& c) { c.handleMouseUp(p); });
        break;
    case platform::MouseEventType::LeftDragged:
        postDrag(p, event.modifiers.command);
        break;
    }
}

void WindowDragController::onKeyDown(const platform::KeyEvent& event) {
    if (!current() || event.autoRepeat)
        return;
    const std::int64_t code = event.keyCode;
    std::optional<QString> chars;
    if (!event.text.isEmpty())
        chars = event.text;
    post([code, chars](WindowDragController& c) { c.handleKey(code, chars); });
}

void WindowDragController::onModifiers(const platform::Modifiers& modifiers) {
    if (!current())
        return;
    const bool down = modifiers.command;
    post([down](WindowDragController& c) { c.handleFlagsChanged(down); });
}

void WindowDragController::onFrameChanged(platform::WindowId window, const Rect& frame) {
    if (!session_ || session_->window != window)
        return;
    notifiedFrame_ = frame;
    // The window manager moves the window after the pointer: run the tick again
    // on the frame it settled on.
    // A drag still waiting reads this frame anyway.
    if (commandHeld_ && current() && !(pendingDrag_ && pendingDrag_->open))
        postDrag(lastCursorPoint_, true);
}

void WindowDragController::onWindowClosed(platform::WindowId window) {
    cancelAnimationOf(window);
    if (!session_)
        return;
    if (session_->window == window) {
        session_.reset();
        notifiedFrame_.reset();
        disarmMoveStart();
        endCarriedMove();
        endDragPreview();
        picker_.hide();
        return;
    }
    if (session_->neighborWindows)
        session_->neighborWindows->erase(window);
}

// MARK: session

void WindowDragController::handleMouseDown(Point point, bool superHeld) {
    session_.reset();
    notifiedFrame_.reset();
    disarmMoveStart();
    endCarriedMove();
    if (!dragSnapEnabled() && !adjacentResizeEnabled()) {
        qCDebug(lcDrag, "mouseDown at %.*f,%.*f — both features disabled in Settings", 0, point.x,
                0, point.y);
        return;
    }
    const auto hit = windowService_.hitTestWindow(point);
    if (!hit) {
        qCDebug(lcDrag,
                "mouseDown at %.*f,%.*f — AX hit-test found no window (nil elementRef, or no "
                "ancestor with AXWindow role)",
                0, point.x, 0, point.y);
        return;
    }
    if (hit->pid == platform_.applications().ownPid()) {
        qCDebug(lcDrag, "mouseDown hit Kelo's own window — ignoring");
        return;
    }
    // Grabbing the window that is still gliding into place ends the glide first,
    // so the frame read next is the one the window keeps.
    endGlideOf(hit->window);
    const auto frame = windowService_.frame(hit->window);
    if (!frame) {
        qCDebug(lcDrag, "mouseDown hit pid %d but AXPosition/AXSize read failed", hit->pid);
        return;
    }

    // The hit test names the grabbed window exactly; matching by frame could
    // pick another window of the same application, which would then be left out
    // of the obstacles while the grabbed one counted as one.
    bool listed = false;
    long ofProcess = 0;
    for (const auto& w : windowService_.listWindows()) {
        if (w.pid != hit->pid)
            continue;
        ++ofProcess;
        listed = listed || w.windowID == hit->window;
    }
    if (!listed) {
        qCDebug(lcDrag, "mouseDown hit window %u of pid %d, which is not listed — ignoring",
                hit->window, hit->pid);
        return;
    }
    const std::optional<platform::WindowId> matched = hit->window;

    lastCursorPoint_ = point;
    DragSession s;
    s.window = hit->window;
    s.pid = hit->pid;
    s.windowID = matched;
    s.originalFrame = *frame;
    s.lastLiveFrame = *frame;
    session_ = s;
    qCDebug(lcDrag,
            "drag session started: pid=%d windowID=%u (correlated against %ld windows for that "
            "pid) frame=%s",
            s.pid, matched.value_or(0), ofProcess, qPrintable(describe(s.originalFrame)));
    // Only for a move that can snap: with drag snapping off, the press is left
    // as the window manager took it.
    if (superHeld && dragSnapEnabled())
        armMoveStart(s.window, point, s.originalFrame);
}

std::optional<Rect> WindowDragController::readLiveFrame() {
    if (notifiedFrame_)
        return notifiedFrame_;
    return windowService_.frame(session_->window);
}

void WindowDragController::handleDrag(Point point, bool commandDown) {
    commandHeld_ = commandDown;
    lastCursorPoint_ = point;
    if (!session_)
        return;
    carryTo(point);
    followMoveStart(point);
    if (!commandDown) {
        if (session_->mode) {
            endDragPreview();
            picker_.hide();
            session_->lastAvailableRect.reset();
            session_->pickerShown = false;
        }
        return;
    }
    const auto live = readLiveFrame();
    if (!live)
        return;
    if (*live == session_->lastLiveFrame) {
        // The window can stand still while the pointer goes on (the window
        // manager's edge resistance holds it): the target still follows the
        // cursor.
        if (session_->mode == DragMode::move && session_->tickCursor != point)
            moveTick(point);
        return;
    }
    session_->lastLiveFrame = *live;

    if (!session_->mode) {
        const Rect& o = session_->originalFrame;
        if (std::abs(live->width - o.width) > kResizeThreshold ||
            std::abs(live->height - o.height) > kResizeThreshold)
            session_->mode = DragMode::resize;
        else if (std::abs(live->x - o.x) > kMoveThreshold ||
                 std::abs(live->y - o.y) > kMoveThreshold)
            session_->mode = DragMode::move;
        else
            return;
        qCDebug(lcDrag, "classified as %s — original=%s live=%s", modeName(session_->mode),
                qPrintable(describe(o)), qPrintable(describe(*live)));
    }
    if (*session_->mode == DragMode::move)
        moveTick(point);
    else
        resizeTick(point);
}

void WindowDragController::handleFlagsChanged(bool commandDown) {
    commandHeld_ = commandDown;
}

void WindowDragController::handleMouseUp(Point point) {
    qCDebug(lcDrag, "drag session ended: hadSession=%s mode=%s", session_ ? "true" : "false",
            session_ ? modeName(session_->mode) : "none");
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

void WindowDragController::endDragPreview() {
    if (!preview_.isPersistent())
        return;
    preview_.setPersistent(false);
    preview_.hide();
}

} // namespace kelo::dragsnap
