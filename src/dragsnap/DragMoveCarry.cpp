// A move whose "Align next to…" list cannot hold the keyboard because the window
// manager's own move holds it (openbox, icewm and xfwm4 take the keyboard for their
// move; openbox then runs its Super+letter bindings and ends its move on Escape
// while Kelo's preview stays). Kelo asks the window manager to end its move and,
// once it let go, holds the pointer itself and moves the window after it until the
// button goes up, so the list can hold the keyboard. A window manager that keeps
// the pointer keeps it: the list then reads the keys as they pass, as before, and
// Kelo moves the window only where that window manager stopped moving it.
#include "dragsnap/WindowDragController.h"

#include "dragsnap/DragGeometry.h"
#include "dragsnap/DragLog.h"
#include "dragsnap/DragLogText.h"
#include "dragsnap/DragTargetPickerOverlay.h"
#include "dragsnap/TimerRetirement.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kelo::dragsnap {

void WindowDragController::takeOverMove() {
    // Asked once a drag: a window manager that ignored the request goes on
    // ignoring it.
    if (carry_ || !session_)
        return;
    // The window manager's move keeps the point grabbed under the pointer. The
    // live frame cannot say where that is: it is the window manager's answer to
    // an earlier pointer position, one motion step behind the cursor.
    const Rect& original = session_->originalFrame;
    CarriedMove move;
    move.window = session_->window;
    move.offset = {original.x - session_->press.x, original.y - session_->press.y};
    move.size = session_->lastLiveFrame.size();
    move.asked = platform_.scheduler().now();
    move.seenCursor = lastCursorPoint_;
    carry_ = move;
    if (!platform_.windows().endInteractiveMove(carry_->window)) {
        carry_->gaveUp = true;
        return;
    }
    carry_->endAsked = true;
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
    if (!carry_ || !carry_->endAsked || carry_->lastCursor == cursor)
        return;
    auto frameFor = [this](Point at) {
        Rect r{at.x + carry_->offset.x, at.y + carry_->offset.y, carry_->size.width,
               carry_->size.height};
        // The window manager's move holds a window at the edges of the room it may
        // use, and a window pushed against one is dropped there: so does this move.
        if (const auto screen = screenUnderCursor(at, platform_.screens())) {
            const Rect& room = screen->visibleFrame;
            if (r.width <= room.width)
                r.x = std::clamp(r.x, room.minX(), room.maxX() - r.width);
            if (r.height <= room.height)
                r.y = std::clamp(r.y, room.minY(), room.maxY() - r.height);
        }
        return r;
    };
    const Rect next = frameFor(cursor);
    if (!carry_->pointerHeld && !carry_->keloMoves) {
        // The window manager kept the pointer. It may still be moving the window
        // (icewm: its frame is where this cursor, or the one before, puts it, as
        // its answer comes after the pointer's motion), or it stopped at the next
        // motion and keeps the pointer all the same until the button goes up
        // (xfwm4): from then on the window follows only what Kelo asks.
        const auto live = readLiveFrame();
        const auto before = std::exchange(carry_->seenCursor, cursor);
        auto at = [&live](const Rect& r) {
            return std::abs(live->x - r.x) <= 1 && std::abs(live->y - r.y) <= 1;
        };
        if (!live || at(next) || (before && at(frameFor(*before))))
            return;
        carry_->keloMoves = true;
        qCDebug(lcDrag, "the window manager stopped moving window %u: %s", carry_->window,
                logtext::kKeloMovesIt);
    }
    carry_->lastCursor = cursor;
    platform_.windows().requestFrame(carry_->window, next);
}

void WindowDragController::endCarriedMove() {
    retireTimer(platform_.scheduler(), carryTimer_);
    if (carry_ && carry_->pointerHeld)
        platform_.windows().releasePointer();
    carry_.reset();
}

} // namespace kelo::dragsnap
