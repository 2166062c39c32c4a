/*
 * Turns the target list's pick into the point a move's free-room search starts from, and reduces
 * window listings to the bare rectangles the snap engine searches among.
 */
#include "dragsnap/DragMoveTarget.h"

#include "dragsnap/WindowDragController.h"

#include "windows/WindowResizeService.h"

namespace kelo::dragsnap {

namespace SE = windows::SnapEngine;
using windows::WindowManagerService;

MoveTarget targetFor(const std::optional<DragTargetPickerState::Candidate>& picked, Point cursor,
                     const std::vector<WindowManagerService::WindowBounds>& others,
                     const Rect& visible) {
    // With nothing picked, the cursor itself is the anchor and no window is outlined.
    if (!picked)
        return {cursor, std::nullopt};
    std::vector<Rect> around;
    // The picked window is left out of the windows it is probed against, so its own bounds do not
    // count as something beside itself.
    around.reserve(others.size());
    for (const auto& w : others)
        if (w.windowID != picked->windowID)
            around.push_back(w.bounds);
    // The reach adds the snapped-window edge gap to the touch tolerance; probeBeside's point
    // becomes the anchor and the picked window's bounds the outline.
    const double reach =
        windows::WindowResizeService::edgeGap() + WindowDragController::kTouchTolerance;
    return {SE::probeBeside(picked->bounds, cursor, around, visible, reach).point, picked->bounds};
}

std::vector<Rect> boundsOf(const std::vector<WindowManagerService::WindowBounds>& list) {
    std::vector<Rect> out;
    out.reserve(list.size());
    for (const auto& w : list)
        out.push_back(w.bounds);
    return out;
}

} // namespace kelo::dragsnap
