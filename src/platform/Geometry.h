#pragma once

#include <algorithm>
#include <cmath>
#include <optional>

namespace kelo {

// Plain geometry in points (one point is one X pixel). Whether a rectangle is in
// the top-left (X root) system or the bottom-left (screen) system is said by the
// code that holds it; the types do not carry it.
struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minX() const { return x; }
    double minY() const { return y; }
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    double midX() const { return x + width / 2; }
    double midY() const { return y + height / 2; }
    Point origin() const { return {x, y}; }
    Size size() const { return {width, height}; }
    bool isFinite() const {
        return std::isfinite(x) && std::isfinite(y) && std::isfinite(width) &&
               std::isfinite(height);
    }

    // Half-open containment: the left and bottom edges belong to the rectangle in
    // the bottom-left system, the right and top edges do not.
    bool containsHalfOpen(Point p) const {
        return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
    }

    // Intersection, or none when the rectangles do not overlap with positive area
    // or merely touch.
    std::optional<Rect> intersection(const Rect& o) const {
        double l = std::max(minX(), o.minX());
        double r = std::min(maxX(), o.maxX());
        double t = std::max(minY(), o.minY());
        double b = std::min(maxY(), o.maxY());
        if (r <= l || b <= t)
            return std::nullopt;
        return Rect{l, t, r - l, b - t};
    }

    friend bool operator==(const Rect&, const Rect&) = default;
};

// Converts between the top-left and the bottom-left systems against the height H
// of the primary screen's frame. Applying it twice gives the rectangle back.
inline Rect flipped(const Rect& r, double primaryHeight) {
    return {r.minX(), primaryHeight - r.maxY(), r.width, r.height};
}

inline Point flipped(Point p, double primaryHeight) {
    return {p.x, primaryHeight - p.y};
}

} // namespace kelo
