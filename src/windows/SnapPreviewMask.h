#pragma once

#include "windows/SnapPreviewState.h"

#include <QRegion>

namespace kelo::windows {

// Without a compositing manager transparent pixels draw black, so the preview
// window is shaped to what it draws: the tiles, the corner brackets, the guide
// bar and the outline's ring. The region is in the window's logical coordinates
// (top-left origin); `containerHeight` is the covered screen's height in points
// and `pointScale` the logical size of one point (1 / device pixel ratio).
QRegion snapPreviewMask(const SnapPreviewState& state, double containerHeight,
                        double pointScale = 1.0);

// Lengths of the drawing that the shape must follow.
namespace SnapPreviewMetrics {
inline constexpr double tileInset = 6;
inline constexpr double tileRadius = 20;
inline constexpr double bracketOutset = 7;
inline constexpr double bracketWidth = 3;
inline constexpr double bracketShare = 0.16;
inline constexpr double outlineRadius = 16;
inline constexpr double outlineWidth = 3;
} // namespace SnapPreviewMetrics

} // namespace kelo::windows
