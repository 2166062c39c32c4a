/*
 * Geometry and text helpers for window dragging. They decide where a press fell on a window's
 * frame, find the screen under the cursor and convert rectangles between the two vertical systems
 * using the primary screen's height. They also build guide bars and log strings. Each function
 * works only on its arguments and the screens passed in, with no state of its own.
 */
#include "dragsnap/DragGeometry.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace kelo::dragsnap {

using windows::SnapEngine::Edge;

FramePress framePressAt(const Rect& frame, const platform::WindowSystem::Extents& extents,
                        Point press) {
    using FrameEdge = platform::WindowSystem::FrameEdge;
    FramePress out;
    // A press outside the frame returns the default FramePress.
    if (!frame.containsHalfOpen(press))
        return out;
    // The top resize band is the thinnest of left, right and top, so a tall title bar is not all
    // resize area. Example: with extents left 4, right 4, top 30 and bottom 4, a press 2 below the
    // top is the top edge and a press 10 below is the title bar.
    const double topBorder = std::min({extents.left, extents.right, extents.top});
    const bool left = press.x < frame.minX() + extents.left;
    // Left wins on a frame narrower than both bands together, so a press is never both left and
    // right; top wins over bottom in the same way.
    const bool right = !left && press.x >= frame.maxX() - extents.right;
    const bool top = press.y < frame.minY() + topBorder;
    const bool bottom = !top && press.y >= frame.maxY() - extents.bottom;
    if (top)
        out.edge = left ? FrameEdge::topLeft : right ? FrameEdge::topRight : FrameEdge::top;
    else if (bottom)
        out.edge = left    ? FrameEdge::bottomLeft
                   : right ? FrameEdge::bottomRight
                           : FrameEdge::bottom;
    else if (left)
        out.edge = FrameEdge::left;
    else if (right)
        out.edge = FrameEdge::right;
    else
        out.titleBar = press.y < frame.minY() + extents.top;
    return out;
}

// The first listed screen is taken as the primary; no screen gives 0.
double primaryHeight(platform::Screens& screens) {
    const auto list = screens.screens();
    return list.empty() ? 0.0 : list.front().frame.height;
}

std::optional<CursorScreen> screenUnderCursor(Point p, platform::Screens& screens) {
    const auto list = screens.screens();
    const double h = list.empty() ? 0.0 : list.front().frame.height;
    // Pixel containment in the point's own top-left system: a screen's top row
    // and left column are its own, its bottom row and right column are not. (The
    // half-open test in the flipped system would give away the top row.)
    std::optional<platform::ScreenInfo> found;
    for (const auto& s : list)
        if (flipped(s.frame, h).containsHalfOpen(p)) {
            found = s;
            break;
        }
    // A point on no screen falls back to the main screen; only when that is absent too is there no
    // answer.
    if (!found)
        found = screens.mainScreen();
    if (!found)
        return std::nullopt;
    // The visible frame is flipped with the same height h into the point's system.
    return CursorScreen{*found, flipped(found->visibleFrame, h)};
}

Rect flippedRect(const Rect& r, platform::Screens& screens) {
    return flipped(r, primaryHeight(screens));
}

bool rectsApproximatelyEqual(const Rect& a, const Rect& b, double tolerance) {
    // Each difference must be strictly below the tolerance: with tolerance 1, rectangles exactly 1
    // apart in x are not equal.
    return std::abs(a.x - b.x) < tolerance && std::abs(a.y - b.y) < tolerance &&
           std::abs(a.width - b.width) < tolerance && std::abs(a.height - b.height) < tolerance;
}

bool containsNonPrintableASCII(const QString& text) {
    // The text is scanned by code points, not UTF-16 units; any character below 32 or above 126,
    // such as a tab or an accented letter, counts.
    for (char32_t s : text.toUcs4())
        if (s < 32 || s > 126)
            return true;
    return false;
}

std::optional<Rect> guideRect(const std::vector<windows::SnapEngine::EdgeMovement>& movements,
                              const Rect& live) {
    if (movements.empty())
        return std::nullopt;
    // Only the first movement's edge is drawn. Example: live x 100, width 200 and a right edge
    // give a bar at x 298, 4 wide, centred on x 300.
    switch (movements.front().edge) {
    case Edge::left:
        return Rect{live.minX() - 2, live.minY(), 4, live.height};
    case Edge::right:
        return Rect{live.maxX() - 2, live.minY(), 4, live.height};
    case Edge::top:
        return Rect{live.minX(), live.minY() - 2, live.width, 4};
    case Edge::bottom:
        return Rect{live.minX(), live.maxY() - 2, live.width, 4};
    }
    // Reached only for an edge value that none of the cases names.
    return std::nullopt;
}

QString describe(const Rect& r) {
    return QStringLiteral("(%1, %2, %3, %4)").arg(r.x).arg(r.y).arg(r.width).arg(r.height);
}

QString describe(Point p) {
    return QStringLiteral("(%1, %2)").arg(p.x).arg(p.y);
}

QString describe(const std::vector<Rect>& rects) {
    QStringList parts;
    for (const auto& r : rects)
        parts << describe(r);
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

const char* modeName(const std::optional<windows::SnapEngine::DragMode>& mode) {
    using windows::SnapEngine::DragMode;
    if (!mode)
        return "none";
    // Any mode other than move reads as "resize".
    return *mode == DragMode::move ? "move" : "resize";
}

} // namespace kelo::dragsnap
