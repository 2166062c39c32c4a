// A move whose "Align next to…" list cannot hold the keyboard because the window
// manager's own move holds it (openbox, icewm and xfwm4 take the keyboard for their
// move; openbox then runs its Super+letter bindings and ends its move on Escape
// while Kelo's preview stays). Kelo asks the window manager to end its move and,
// once it let go, holds the pointer itself and moves the window after it until the
// button goes up, so the list can hold the keyboard. A window manager that keeps
// its move keeps it: the list then reads the keys as they pass, as before.
#include "dragsnap/WindowDragController.h"

#include "dragsnap/DragGeometry.h"
#include "dragsnap/DragLog.h"
#include "dragsnap/DragLogText.h"
#include "dragsnap/DragTargetPickerOverlay.h"
#include "dragsnap/TimerRetirement.h"

#include <algorithm>

namespace kelo::dragsnap {

void WindowDragController::takeOverMove() {
    // Asked once a drag: a window manager that ignored the request goes on
    // ignoring it.
    if (carry_ || !session_)
        return;
    const Rect live = session_->lastLiveFrame;
    CarriedMove move;
    move.window = session_->window;
    move.offset = {live.x - lastCursorPoint_.x, live.y - lastCursorPoint_.y};
    move.size = live.size();
    move.asked = platform_.scheduler().now();
    carry_ = move;
    if (!platform_.windows().endInteractiveMove(carry_->window)) {
        carry_->gaveUp = true;
        return;
    }
    QPointer<WindowDragController> weak(this);
    carryTimer_ = platform_.scheduler().repeating(kTakeOverRetry, [weak] {
        if (weak)
            weak->retryTakeOver();
    });
}

void WindowDragController::retryTakeOver() {
    if (!carry_ || !session_ || session_->window != carry_->window) {
        endCarriedMove();
        return;
    }
    if (!carry_->pointerHeld && platform_.windows().holdPointer()) {
        // The window manager's move is over: the window is Kelo's to move from
        // here, back under the pointer where the window manager put it back.
        carry_->pointerHeld = true;
        qCDebug(lcDrag, "the window manager ended its move of window %u: %s", carry_->window,
                logtext::kKeloMovesIt);
        carryTo(lastCursorPoint_);
    }
    const bool keys = !session_->pickerShown || picker_.retakeKeyboard();
    if (carry_->pointerHeld && keys) {
        retireTimer(platform_.scheduler(), carryTimer_);
        return;
    }
    if (platform_.scheduler().now() - carry_->asked < kTakeOverWait)
        return;
    retireTimer(platform_.scheduler(), carryTimer_);
    carry_->gaveUp = true;
    if (!carry_->pointerHeld)
        qCDebug(lcDrag,
                "the window manager kept its move of window %u and the keyboard: the target "
                "list reads the keys as they pass",
                carry_->window);
}

void WindowDragController::carryTo(Point cursor) {
    if (!carry_ || !carry_->pointerHeld || carry_->lastCursor == cursor)
        return;
    carry_->lastCursor = cursor;
    Rect next{cursor.x + carry_->offset.x, cursor.y + carry_->offset.y, carry_->size.width,
              carry_->size.height};
    // The window manager's move holds a window at the edges of the room it may use,
    // and a window pushed against one is dropped there: so does this move.
    if (const auto screen = screenUnderCursor(cursor, platform_.screens())) {
        const Rect& room = screen->visibleFrame;
        if (next.width <= room.width)
            next.x = std::clamp(next.x, room.minX(), room.maxX() - next.width);
        if (next.height <= room.height)
            next.y = std::clamp(next.y, room.minY(), room.maxY() - next.height);
    }
    platform_.windows().requestFrame(carry_->window, next);
}

void WindowDragController::endCarriedMove() {
    retireTimer(platform_.scheduler(), carryTimer_);
    if (carry_ && carry_->pointerHeld)
        platform_.windows().releasePointer();
    carry_.reset();
}

} // namespace kelo::dragsnap
