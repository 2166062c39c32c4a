#pragma once

#include "dragsnap/DragTargetPickerState.h"

#include "windows/WindowManagerService.h"

#include "platform/Geometry.h"

#include <optional>
#include <vector>

namespace kelo::dragsnap {

// Where a move's search for free room starts, and the window outlined with it.
struct MoveTarget {
    Point anchor;
    std::optional<Rect> highlight;
};

// The point to search from: just beside the picked window's side nearest the
// cursor, else the cursor itself. The gaps snapped windows keep count as the
// picked window's edge, so the search never lands inside one.
MoveTarget targetFor(const std::optional<DragTargetPickerState::Candidate>& picked, Point cursor,
                     const std::vector<windows::WindowManagerService::WindowBounds>& others,
                     const Rect& visible);

std::vector<Rect> boundsOf(const std::vector<windows::WindowManagerService::WindowBounds>& list);

} // namespace kelo::dragsnap
