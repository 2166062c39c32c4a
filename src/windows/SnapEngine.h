#pragma once

#include "platform/Geometry.h"
#include "platform/WindowSystem.h"

#include <vector>

namespace kelo::windows {

// The geometry under drag snapping, as pure functions. Everything is in top-left
// (window-server) coordinates; top means the smaller y.
namespace SnapEngine {

enum class DragMode { move, resize };
enum class Edge { left, right, top, bottom };

struct EdgeMovement {
    Edge edge = Edge::left;
    double oldPosition = 0;
    double newPosition = 0;
    friend bool operator==(const EdgeMovement&, const EdgeMovement&) = default;
};

// A neighbour window as captured when a resize drag began.
struct WindowSnapshot {
    platform::WindowId windowID = 0;
    Rect frame;
    friend bool operator==(const WindowSnapshot&, const WindowSnapshot&) = default;
};

struct NeighborResize {
    platform::WindowId windowID = 0;
    Rect newFrame;
    friend bool operator==(const NeighborResize&, const NeighborResize&) = default;
};

// Narrowest and lowest a neighbour becomes while following an edge.
inline constexpr double kMinNeighborSide = 120;

// The side of `rect` nearest to `point` (outside points by the horizontal test first).
Edge nearestEdge(const Rect& rect, Point point);

// A point 4 pt beyond the middle of `edge`, kept 1 pt inside `bounds` on that axis.
Point probePoint(Edge edge, const Rect& rect, const Rect& bounds);

// Where to look for room beside a picked window: the side nearest the cursor and
// the point 4 pt beyond it. Snapped windows keep the edge gap between each other
// and to the screen's edge, so a gap of at most `reach` (the edge gap plus the
// touching tolerance) counts as the window's own edge: a side whose probe line
// meets such a gap to a window it faces, or to the edge of `bounds`, has no room
// (the nearest side that has some is taken instead, while there is one), and a
// gap that ends at the near edge of a window beside the probe line is stepped
// over, since that window then bounds the room as it should. `others` are the
// other windows' rectangles.
struct Probe {
    Edge edge = Edge::left;
    Point point;
    friend bool operator==(const Probe&, const Probe&) = default;
};
Probe probeBeside(const Rect& rect, Point cursor, const std::vector<Rect>& others,
                  const Rect& bounds, double reach);

// The free rectangle around `anchor` among `obstacles` on `screen`.
Rect availableRect(Point anchor, const std::vector<Rect>& obstacles, const Rect& screen);

// The edges (left, right, top, bottom order) that moved by more than `threshold`.
std::vector<EdgeMovement> edgeMovements(const Rect& from, const Rect& to, double threshold);

// The new frames of the snapshot windows touching a moved edge; one entry per
// window (the later movement wins), in order of first match. A window touches
// when its facing edge lies within `gap` + `tolerance` of the moved edge; one
// within `tolerance` closes up to the edge, one further away keeps its distance.
std::vector<NeighborResize> neighborResizes(const std::vector<EdgeMovement>& movements,
                                            const std::vector<WindowSnapshot>& snapshots,
                                            const Rect& dragged, double tolerance, double gap = 0);

} // namespace SnapEngine

} // namespace kelo::windows
