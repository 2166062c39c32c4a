// Super held first, then a drag of a title bar or of a frame's edge. Window
// managers whose title-bar move or edge resize starts only on a plain press
// (openbox, among others) do nothing with such a press, so the window would never
// move or change size and no drag would ever be seen. Kelo then asks the window
// manager for the move or the resize it would have made. A window manager that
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
    // Only a press on the title bar or on an edge: the decorations the window
    // manager draws around the client. A press inside the client belongs to the
    // application.
    const FramePress place = framePressAt(frame, platform_.windows().frameExtents(window), press);
    const bool move = place.titleBar && dragSnapEnabled();
    const bool resize = place.edge && adjacentResizeEnabled();
    if (!move && !resize)
        return;
    if (platform_.keyGrabs().windowManagerTakesSuperPress(window, press)) {
        qCDebug(lcDrag, "Super press on the frame of window %u: %s", window,
                logtext::kWindowManagerMovesIt);
        return;
    }
    moveStart_ = MoveStart{window, press, move ? std::nullopt : place.edge};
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
    const platform::Millis grace = moveStart_->resizeAsked ? kResizeStartGrace : kMoveStartGrace;
    moveStartTimer_ = platform_.scheduler().singleShot(grace, [weak] {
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
    if (start.edge) {
        if (!platform_.windows().beginInteractiveResize(start.window, start.press, *start.edge))
            return;
        qCDebug(lcDrag,
                "Super press on an edge of window %u: asked the window manager to resize it "
                "from there",
                start.window);
        // A window manager that resizes nothing from its frame's edges (fluxbox, which
        // moves a window by them) leaves the window as it was: it is then asked for
        // the move a plain press there makes (measured: fluxbox then moves it).
        moveStart_ = MoveStart{start.window, start.press, std::nullopt, true};
        return;
    }
    // The resize asked for and never begun is ended first: fluxbox takes no move
    // while it waits in it.
    if (start.resizeAsked)
        platform_.windows().endInteractiveMove(start.window);
    if (platform_.windows().beginInteractiveMove(start.window, start.press))
        qCDebug(lcDrag, "Super press on the %s of window %u: asked the window manager to move it",
                start.resizeAsked ? "unresized edge" : "title bar", start.window);
}

void WindowDragController::disarmMoveStart() {
    moveStart_.reset();
    retireTimer(platform_.scheduler(), moveStartTimer_);
}

} // namespace kelo::dragsnap
