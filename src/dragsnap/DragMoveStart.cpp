// Super held first, then a title-bar drag. Window managers whose title-bar move
// starts only on a plain press (openbox, among others) do nothing with such a
// press, so the window would never move and no drag would ever be seen. Kelo then
// asks the window manager for the move it would have made. A window manager that
// takes Super presses on its frames itself (one that moves windows on Super+drag)
// shows it by its passive grab there: Kelo then never asks, however late that
// move starts. Where the grab cannot tell (a grab of the button under every
// modifier), the window's frame following the pointer does: Kelo asks only when
// the frame stayed put for a moment after the pointer left the press.
#include "dragsnap/WindowDragController.h"

#include "dragsnap/DragGeometry.h"
#include "dragsnap/DragLog.h"
#include "dragsnap/DragLogText.h"
#include "dragsnap/TimerRetirement.h"

#include <cmath>

namespace kelo::dragsnap {

void WindowDragController::armMoveStart(platform::WindowId window, Point press, const Rect& frame) {
    // Only a press on the title bar: the band the window manager draws above the
    // client. A press inside the client belongs to the application.
    const auto extents = platform_.windows().frameExtents(window);
    const bool onTitleBar = extents.top > 0 && press.x >= frame.minX() && press.x < frame.maxX() &&
                            press.y >= frame.minY() && press.y < frame.minY() + extents.top;
    if (!onTitleBar)
        return;
    if (platform_.keyGrabs().windowManagerTakesSuperPress(window, press)) {
        qCDebug(lcDrag, "Super press on the title bar of window %u: %s", window,
                logtext::kWindowManagerMovesIt);
        return;
    }
    moveStart_ = MoveStart{window, press};
}

void WindowDragController::followMoveStart(Point cursor) {
    if (!moveStart_ || moveStartTimer_)
        return;
    if (readLiveFrame() != session_->originalFrame) {
        // The window manager has begun a move (or resize) of its own.
        disarmMoveStart();
        return;
    }
    const Point press = moveStart_->press;
    if (std::hypot(cursor.x - press.x, cursor.y - press.y) < kMoveStartDistance)
        return;
    // The window manager may start its own move a little later than this drag
    // event arrives: give it a moment before asking.
    QPointer<WindowDragController> weak(this);
    moveStartTimer_ = platform_.scheduler().singleShot(kMoveStartGrace, [weak] {
        if (weak)
            weak->requestMoveStart();
    });
}

void WindowDragController::requestMoveStart() {
    if (!moveStart_ || !session_ || session_->window != moveStart_->window) {
        disarmMoveStart();
        return;
    }
    const MoveStart start = *moveStart_;
    disarmMoveStart();
    // Read afresh: a configure event of the window manager's own move may still
    // be on its way.
    const auto frame = windowService_.frame(start.window);
    if (!frame || *frame != session_->originalFrame ||
        (notifiedFrame_ && *notifiedFrame_ != *frame))
        return;
    if (platform_.windows().beginInteractiveMove(start.window, start.press))
        qCDebug(lcDrag,
                "Super press on the title bar of window %u: asked the window manager to "
                "move it",
                start.window);
}

void WindowDragController::disarmMoveStart() {
    moveStart_.reset();
    retireTimer(platform_.scheduler(), moveStartTimer_);
}

} // namespace kelo::dragsnap
