#include "windows/SnapEngine.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace kelo::windows::SnapEngine {

namespace {

constexpr double kProbeDistance = 4;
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

} // namespace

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

Rect availableRect(Point anchor, const std::vector<Rect>& obstacles, const Rect& screen) {
    if (!(screen.width > 0) || !(screen.height > 0))
        return screen;
    const double x = std::min(std::max(anchor.x, screen.minX()), screen.maxX());
    const double y = std::min(std::max(anchor.y, screen.minY()), screen.maxY());

    std::vector<Rect> clipped;
    clipped.reserve(obstacles.size());
    for (const Rect& o : obstacles)
        if (auto c = o.intersection(screen); c && c->width > 0 && c->height > 0)
            clipped.push_back(*c);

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
    if (left >= right)
        return {x, y, 0, 0};

    double top = screen.minY();
    double bottom = screen.maxY();
    for (const Rect& o : clipped) {
        if (!(o.minX() < right && o.maxX() > left))
            continue;
        if (o.maxY() <= y)
            top = std::max(top, o.maxY());
        if (o.minY() >= y)
            bottom = std::min(bottom, o.minY());
    }
    if (top < bottom)
        return {left, top, right - left, bottom - top};
    return {left, y, right - left, 0};
}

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
            const bool overlapsY = s.minY() < dragged.maxY() && dragged.minY() < s.maxY();
            const bool overlapsX = s.minX() < dragged.maxX() && dragged.minX() < s.maxX();
            std::optional<Rect> frame;
            switch (m.edge) {
            case Edge::left:
                if (const double space = m.oldPosition - s.maxX(); touches(space) && overlapsY)
                    frame = Rect{s.minX(), s.minY(),
                                 std::max(m.newPosition - kept(space) - s.minX(), kMinNeighborSide),
                                 s.height};
                break;
            case Edge::right:
                if (const double space = s.minX() - m.oldPosition; touches(space) && overlapsY) {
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
