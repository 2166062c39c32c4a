// WindowDragController during the drag: the dragged window's live frame, the drag
// classified once as a move or a resize, and the tick that follows each.
#include "dragsnap/WindowDragController.h"

#include "dragsnap/DragGeometry.h"
#include "dragsnap/DragLog.h"
#include "dragsnap/DragLogText.h"
#include "dragsnap/DragTargetPickerOverlay.h"

#include <cmath>

namespace kelo::dragsnap {

using windows::SnapEngine::DragMode;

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
        qCDebug(lcDrag, "%s %s — original=%s live=%s", logtext::kClassifiedAs,
                modeName(session_->mode), qPrintable(describe(o)), qPrintable(describe(*live)));
    }
    if (*session_->mode == DragMode::move)
        moveTick(point);
    else
        resizeTick(point);
}

} // namespace kelo::dragsnap
