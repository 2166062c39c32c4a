// WindowDragController's events: each event of the input monitor is handled on a
// later turn, in arrival order, with queued drags coalesced into the newest; the
// window system's frame and close events of the dragged window.
#include "dragsnap/WindowDragController.h"

#include "dragsnap/DragTargetPickerOverlay.h"

namespace kelo::dragsnap {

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

} // namespace kelo::dragsnap
