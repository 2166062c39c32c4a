/*
 * Implements the drag-snapping geometry as pure functions. probeBeside asks sideOf, for each side
 * of the picked window, whether any room lies beyond it within `reach`, then takes the cursor's
 * side or the nearest open one and places a probe beyond that side. availableRect grows the free
 * rectangle around a point among obstacles. edgeMovements turns a resize into moved edges, and
 * neighborResizes turns those edges into new frames for the snapshot windows that touched them.
 */
#include "windows/SnapEngine.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace kelo::windows::SnapEngine {

namespace {

constexpr double kProbeDistance = 4;
// probePoint puts a probe 4 beyond an edge, but never closer than 1 to the edge of the bounds, so
// that it stays on screen.
constexpr double kProbeInset = 1;

double position(const Rect& r, Edge e) {
    switch (e) {
    case Edge::left:
        return r.minX();
    case Edge::right:
        return r.maxX();
    case Edge::top:
        return r.minY();
    case Edge::bottom:
        return r.maxY();
    }
    return 0;
}

// Outward from the rectangle: left and top lie towards smaller coordinates.
double outward(Edge e) {
    // Multiplying a coordinate difference by this makes the distance beyond side `e` positive. For
    // a left side at x 100, a point at 90 lies 10 outward.
    return e == Edge::left || e == Edge::top ? -1 : 1;
}

// The edge of another rectangle that faces side `e`.
double facing(const Rect& o, Edge e) {
    switch (e) {
    case Edge::left:
        return o.maxX();
    case Edge::right:
        return o.minX();
    case Edge::top:
        return o.maxY();
    case Edge::bottom:
        return o.minY();
    }
    return 0;
}

// The line a probe beside side `e` runs along: the side's middle.
double midline(const Rect& r, Edge e) {
    return e == Edge::left || e == Edge::right ? r.midY() : r.midX();
}

// Inclusive at both ends, so a neighbour whose edge sits exactly on the probe line still counts as
// crossing it.
bool spans(const Rect& o, Edge e, double c) {
    return e == Edge::left || e == Edge::right ? o.minY() <= c && c <= o.maxY()
                                               : o.minX() <= c && c <= o.maxX();
}

// Moves only side `e` to `p` and keeps the opposite side fixed. Moving the right side of
// {0,0,100,50} to 130 gives a width of 130.
Rect withSide(const Rect& r, Edge e, double p) {
    switch (e) {
    case Edge::left:
        return {p, r.y, r.maxX() - p, r.height};
    case Edge::right:
        return {r.x, r.y, p - r.x, r.height};
    case Edge::top:
        return {r.x, p, r.width, r.maxY() - p};
    case Edge::bottom:
        return {r.x, r.y, r.width, p - r.y};
    }
    return r;
}

// Keeps only the on-screen part of each obstacle and drops any that have no area there, so a
// window off screen, or one that only touches the edge, never bounds anything.
std::vector<Rect> clippedTo(const std::vector<Rect>& obstacles, const Rect& screen) {
    std::vector<Rect> clipped;
    clipped.reserve(obstacles.size());
    for (const Rect& o : obstacles)
        if (auto c = o.intersection(screen); c && c->width > 0 && c->height > 0)
            clipped.push_back(*c);
    return clipped;
}

// One side of a picked window as the probe sees it: whether there is room
// beyond it, and where its edge lies once a gap beside the probe line is
// stepped over.
struct Side {
    bool open = true;
    double position = 0;
};

// `space(x)` is the outward distance from side `e`. A neighbour that crosses the side's midline
// closes the side when its facing edge lies within `reach` either way. One beside the line whose
// facing edge lies beyond the side, and within reach, carries the side out to that edge.
Side sideOf(const Rect& r, Edge e, const std::vector<Rect>& others, const Rect& bounds,
            double reach) {
    const double s = position(r, e);
    auto space = [&](double x) { return outward(e) * (x - s); };
    // For example, a left side at x 10, a bounds minX of 0 and a reach of 12 give a space of 10,
    // which is at most 12, so the side is closed at 10.
    if (space(position(bounds, e)) <= reach)
        return {false, s};
    const double c = midline(r, e);
    double carried = s;
    for (const Rect& o : others) {
        const double d = space(facing(o, e));
        if (spans(o, e, c)) {
            if (std::abs(d) <= reach)
                return {false, s}; // the probe would land in the gap, or in the neighbour
        } else if (d > 0 && d <= reach && d > space(carried)) {
            carried = facing(o, e);
        }
    }
    return {true, carried};
}

} // namespace

// Outside points are classed x first, so a point beyond a corner, such as (-5,-5) for
// {0,0,100,100}, gets left. Inside points take the side with the smallest distance.
Edge nearestEdge(const Rect& rect, Point p) {
    if (p.x < rect.minX())
        return Edge::left;
    if (p.x > rect.maxX())
        return Edge::right;
    if (p.y < rect.minY())
        return Edge::top;
    if (p.y > rect.maxY())
        return Edge::bottom;
    const std::pair<double, Edge> distances[] = {
        {p.x - rect.minX(), Edge::left},
        {rect.maxX() - p.x, Edge::right},
        {p.y - rect.minY(), Edge::top},
        {rect.maxY() - p.y, Edge::bottom},
    };
    auto best = distances[0];
    for (const auto& d : distances)
        if (d.first < best.first) // strict: the earlier edge wins a tie
            best = d;
    return best.second;
}

// The clamp holds the probe inside bounds. With a bounds minX of 0 and a window at minX 2, the
// left probe sits at max(-2, 1) = 1.
Point probePoint(Edge edge, const Rect& rect, const Rect& bounds) {
    switch (edge) {
    case Edge::left:
        return {std::max(rect.minX() - kProbeDistance, bounds.minX() + kProbeInset), rect.midY()};
    case Edge::right:
        return {std::min(rect.maxX() + kProbeDistance, bounds.maxX() - kProbeInset), rect.midY()};
    case Edge::top:
        return {rect.midX(), std::max(rect.minY() - kProbeDistance, bounds.minY() + kProbeInset)};
    case Edge::bottom:
        return {rect.midX(), std::min(rect.maxY() + kProbeDistance, bounds.maxY() - kProbeInset)};
    }
    return {rect.midX(), rect.midY()};
}

Probe probeBeside(const Rect& rect, Point cursor, const std::vector<Rect>& others,
                  const Rect& bounds, double reach) {
    // Clipping first means that the off-screen parts of other windows neither close a side nor get
    // stepped over.
    const std::vector<Rect> clipped = clippedTo(others, bounds);
    constexpr Edge order[] = {Edge::left, Edge::right, Edge::top, Edge::bottom};
    // Indexed by int(Edge), which follows the enum's declared order left, right, top, bottom, as 0
    // to 3.
    Side sides[4];
    for (Edge e : order)
        sides[int(e)] = sideOf(rect, e, clipped, bounds, reach);
    Edge edge = nearestEdge(rect, cursor);
    // When the cursor's side has no room, the open side whose line lies nearest the cursor is
    // taken. If no side is open, the cursor's side stays and its probe is still made.
    if (!sides[int(edge)].open) {
        // The cursor's distance to each side's line; the earlier side wins a tie.
        std::optional<std::pair<double, Edge>> best;
        for (Edge e : order) {
            if (!sides[int(e)].open)
                continue;
            const double along = e == Edge::left || e == Edge::right ? cursor.x : cursor.y;
            const double d = std::abs(along - position(rect, e));
            if (!best || d < best->first)
                best = std::pair{d, e};
        }
        if (best)
            edge = best->second;
    }
    // The probe starts from the carried edge, so a stepped-over gap puts the point beyond the
    // neighbour's edge rather than inside the gap.
    const Rect carried = withSide(rect, edge, sides[int(edge)].position);
    return {edge, probePoint(edge, carried, bounds)};
}

// Two passes: first the horizontal span on the anchor's row, bounded by obstacles whose vertical
// range holds y, then the vertical span across that whole width. For example, a screen of
// {0,0,1000,800}, an anchor at (500,400) and an obstacle of {0,0,300,800} give {300,0,700,800}.
Rect availableRect(Point anchor, const std::vector<Rect>& obstacles, const Rect& screen) {
    // The negated comparisons also return a screen with a NaN size unchanged.
    if (!(screen.width > 0) || !(screen.height > 0))
        return screen;
    const double x = std::min(std::max(anchor.x, screen.minX()), screen.maxX());
    const double y = std::min(std::max(anchor.y, screen.minY()), screen.maxY());

    const std::vector<Rect> clipped = clippedTo(obstacles, screen);

    double left = screen.minX();
    double right = screen.maxX();
    for (const Rect& o : clipped) {
        if (!(o.minY() <= y && y <= o.maxY()))
            continue;
        if (o.maxX() <= x)
            left = std::max(left, o.maxX());
        if (o.minX() >= x)
            right = std::min(right, o.minX());
    }
    // The anchor is boxed in sideways, so the result is an empty rectangle at the clamped anchor.
    if (left >= right)
        return {x, y, 0, 0};

    double top = screen.minY();
    double bottom = screen.maxY();
    for (const Rect& o : clipped) {
        // Strict overlap here, so an obstacle that only touches the span's left or right end does
        // not cap its height.
        if (!(o.minX() < right && o.maxX() > left))
            continue;
        if (o.maxY() <= y)
            top = std::max(top, o.maxY());
        if (o.minY() >= y)
            bottom = std::min(bottom, o.minY());
    }
    if (top < bottom)
        return {left, top, right - left, bottom - top};
    // A span with no height keeps its width, on the anchor's row.
    return {left, y, right - left, 0};
}

// For example, going from {0,0,100,100} to {0,0,130,100} with a threshold of 1 gives one movement:
// right, from 100 to 130.
std::vector<EdgeMovement> edgeMovements(const Rect& from, const Rect& to, double threshold) {
    std::vector<EdgeMovement> out;
    for (Edge e : {Edge::left, Edge::right, Edge::top, Edge::bottom}) {
        const double a = position(from, e);
        const double b = position(to, e);
        if (std::abs(b - a) > threshold)
            out.push_back({e, a, b});
    }
    return out;
}

std::vector<NeighborResize> neighborResizes(const std::vector<EdgeMovement>& movements,
                                            const std::vector<WindowSnapshot>& snapshots,
                                            const Rect& dragged, double tolerance, double gap) {
    std::vector<NeighborResize> out;
    // A later movement replaces the frame stored for the same window, which keeps its first place
    // in `out`.
    auto store = [&out](platform::WindowId id, const Rect& frame) {
        for (auto& r : out)
            if (r.windowID == id) {
                r.newFrame = frame;
                return;
            }
        out.push_back({id, frame});
    };
    // Windows placed with the edge gap between them touch too. `space` is the
    // distance from the moved edge to the neighbour's facing edge: a neighbour
    // within the tolerance closes up to the edge, one further away (the gap)
    // keeps its distance as it follows.
    auto touches = [&](double space) { return std::abs(space) <= gap + tolerance; };
    auto kept = [&](double space) { return std::abs(space) <= tolerance ? 0.0 : space; };
    for (const auto& m : movements) {
        for (const auto& snap : snapshots) {
            const Rect& s = snap.frame;
            // Strict overlap, so a window that only meets the dragged one at a corner is no
            // neighbour for a side edge.
            const bool overlapsY = s.minY() < dragged.maxY() && dragged.minY() < s.maxY();
            const bool overlapsX = s.minX() < dragged.maxX() && dragged.minX() < s.maxX();
            std::optional<Rect> frame;
            switch (m.edge) {
            case Edge::left:
                // For example, a left edge moved from 500 to 450, with gap 8 and tolerance 2, and
                // a neighbour's maxX at 492: the space of 8 is kept, so the neighbour ends at 442.
                // A maxX of 499 closes up to 450.
                if (const double space = m.oldPosition - s.maxX(); touches(space) && overlapsY)
                    frame = Rect{s.minX(), s.minY(),
                                 std::max(m.newPosition - kept(space) - s.minX(), kMinNeighborSide),
                                 s.height};
                break;
            case Edge::right:
                if (const double space = s.minX() - m.oldPosition; touches(space) && overlapsY) {
                    // The neighbour's far edge stays put, and its minX is derived from the clamped
                    // width, so the 120 minimum holds against that far edge.
                    const double w =
                        std::max(s.maxX() - (m.newPosition + kept(space)), kMinNeighborSide);
                    frame = Rect{s.maxX() - w, s.minY(), w, s.height};
                }
                break;
            case Edge::top:
                if (const double space = m.oldPosition - s.maxY(); touches(space) && overlapsX)
                    frame =
                        Rect{s.minX(), s.minY(), s.width,
                             std::max(m.newPosition - kept(space) - s.minY(), kMinNeighborSide)};
                break;
            case Edge::bottom:
                if (const double space = s.minY() - m.oldPosition; touches(space) && overlapsX) {
                    const double h =
                        std::max(s.maxY() - (m.newPosition + kept(space)), kMinNeighborSide);
                    frame = Rect{s.minX(), s.maxY() - h, s.width, h};
                }
                break;
            }
            if (frame)
                store(snap.windowID, *frame);
        }
    }
    return out;
}

} // namespace kelo::windows::SnapEngine
