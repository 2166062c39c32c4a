/*
 * Turns strut properties into reserved edges and takes them off a monitor's rectangle, then bounds
 * the result by the published work area. visibleFrame applies each strut edge as a cut.
 * withinWorkArea then narrows that frame further only on outer edges the struts do not explain.
 * workAreaOf picks one desktop's rectangle out of _NET_WORKAREA.
 */
#include "platform/x11/StrutGeometry.h"

#include <algorithm>

namespace kelo::platform::x11 {

std::vector<Strut> strutsFrom(const std::vector<std::uint32_t>& p,
                              const std::vector<std::uint32_t>& plain, Size root) {
    Strut s;
    // The partial form wins whenever it has at least 12 values, and values past the 12th are
    // ignored. Each call yields at most one strut.
    if (p.size() >= 12) {
        s = {double(p[0]), double(p[1]), double(p[2]), double(p[3]), double(p[4]),  double(p[5]),
             double(p[6]), double(p[7]), double(p[8]), double(p[9]), double(p[10]), double(p[11])};
    } else if (plain.size() >= 4) {
        // The plain form spans whole edges as inclusive ranges. For a 1920x1080 root, that is rows
        // 0 to 1079 and columns 0 to 1919. An empty root clamps to 0 so no span ends below its
        // start.
        double maxY = std::max(0.0, root.height - 1), maxX = std::max(0.0, root.width - 1);
        s = {double(plain[0]),
             double(plain[1]),
             double(plain[2]),
             double(plain[3]),
             0,
             maxY,
             0,
             maxY,
             0,
             maxX,
             0,
             maxX};
    } else {
        return {};
    }
    return {s};
}

Rect visibleFrame(const Rect& monitor, const std::vector<Strut>& struts, Size root) {
    double minX = monitor.minX(), maxX = monitor.maxX();
    double minY = monitor.minY(), maxY = monitor.maxY();
    auto cut = [&](const Rect& reserved, int edge) {
        // A reserved rectangle that misses this monitor, such as a panel on another monitor,
        // leaves it untouched.
        if (!reserved.intersection(monitor))
            return;
        // Each cut works on copies, so a rejected cut leaves the earlier cuts in place.
        double nMinX = minX, nMaxX = maxX, nMinY = minY, nMaxY = maxY;
        switch (edge) {
        case 0:
            nMinX = std::max(minX, reserved.maxX());
            break;
        case 1:
            nMaxX = std::min(maxX, reserved.minX());
            break;
        case 2:
            nMinY = std::max(minY, reserved.maxY());
            break;
        case 3:
            nMaxY = std::min(maxY, reserved.minY());
            break;
        }
        // A cut leaving under one pixel of width or height is dropped whole.
        if (nMaxX - nMinX < 1 || nMaxY - nMinY < 1)
            return; // a strut that hides the whole monitor is bogus
        minX = nMinX, maxX = nMaxX, minY = nMinY, maxY = nMaxY;
    };
    for (const Strut& s : struts) {
        // The spans are inclusive pixel ranges.
        if (s.left > 0 && s.leftEndY >= s.leftStartY)
            cut({0, s.leftStartY, s.left, s.leftEndY - s.leftStartY + 1}, 0);
        if (s.right > 0 && s.rightEndY >= s.rightStartY)
            cut({root.width - s.right, s.rightStartY, s.right, s.rightEndY - s.rightStartY + 1}, 1);
        if (s.top > 0 && s.topEndX >= s.topStartX)
            cut({s.topStartX, 0, s.topEndX - s.topStartX + 1, s.top}, 2);
        if (s.bottom > 0 && s.bottomEndX >= s.bottomStartX)
            cut({s.bottomStartX, root.height - s.bottom, s.bottomEndX - s.bottomStartX + 1,
                 s.bottom},
                3);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

namespace {

enum class Side { left, right, top, bottom };

// Whether another monitor lies beyond `side` of `monitor`, overlapping it across
// that side: the side is then an edge between monitors, not one a panel sits on.
bool hasMonitorBeyond(const Rect& monitor, Side side, const std::vector<Rect>& monitors) {
    for (const Rect& other : monitors) {
        if (other == monitor)
            continue;
        // The comparisons are strict, so monitors that only touch at a corner do not overlap
        // across a side.
        const bool acrossX = other.minX() < monitor.maxX() && monitor.minX() < other.maxX();
        const bool acrossY = other.minY() < monitor.maxY() && monitor.minY() < other.maxY();
        switch (side) {
        case Side::left:
            if (acrossY && other.maxX() <= monitor.minX())
                return true;
            break;
        case Side::right:
            if (acrossY && other.minX() >= monitor.maxX())
                return true;
            break;
        case Side::top:
            if (acrossX && other.maxY() <= monitor.minY())
                return true;
            break;
        case Side::bottom:
            if (acrossX && other.minY() >= monitor.maxY())
                return true;
            break;
        }
    }
    return false;
}

} // namespace

Rect withinWorkArea(const Rect& visible, const Rect& monitor, const Rect& workArea,
                    const std::vector<Strut>& struts, Size root,
                    const std::vector<Rect>& monitors) {
    // A missing, infinite or sub-pixel work area changes nothing.
    if (!workArea.isFinite() || workArea.width < 1 || workArea.height < 1)
        return visible;
    // What the struts alone take off the root's edges.
    double left = 0, right = 0, top = 0, bottom = 0;
    // Takes the widest strut on each side across all windows. That is what a window manager taking
    // struts off the whole root would subtract.
    for (const Strut& s : struts) {
        left = std::max(left, s.left);
        right = std::max(right, s.right);
        top = std::max(top, s.top);
        bottom = std::max(bottom, s.bottom);
    }
    // Whole pixels either way: a window manager may round a strut.
    constexpr double slack = 1;
    double minX = visible.minX(), maxX = visible.maxX();
    double minY = visible.minY(), maxY = visible.maxY();
    auto outer = [&](Side side) { return !hasMonitorBeyond(monitor, side, monitors); };
    // Example: root height 1080 with no bottom strut. A work area ending at 1050 satisfies 1050 <
    // 1080 - 0 - 1, so an unstrutted panel is assumed there. With a bottom strut of 30, the test
    // is 1050 < 1049, which fails, and the edge is left to visibleFrame.
    if (workArea.minX() > left + slack && outer(Side::left))
        minX = std::max(minX, workArea.minX());
    if (workArea.maxX() < root.width - right - slack && outer(Side::right))
        maxX = std::min(maxX, workArea.maxX());
    if (workArea.minY() > top + slack && outer(Side::top))
        minY = std::max(minY, workArea.minY());
    if (workArea.maxY() < root.height - bottom - slack && outer(Side::bottom))
        maxY = std::min(maxY, workArea.maxY());
    if (maxX - minX < 1 || maxY - minY < 1)
        return visible; // a work area beside the monitor says nothing about it
    return {minX, minY, maxX - minX, maxY - minY};
}

std::optional<Rect> workAreaOf(const std::vector<std::uint32_t>& values,
                               std::optional<std::uint32_t> currentDesktop) {
    std::size_t index = currentDesktop.value_or(0);
    // Example: 8 values with current desktop 2 would need 12, so desktop 0 is read instead.
    if (values.size() < 4 * (index + 1))
        index = 0;
    if (values.size() < 4)
        return std::nullopt;
    const std::uint32_t* v = values.data() + 4 * index;
    // A zero width or height is rejected. So is an origin above 0x7fffffff, which would be
    // negative read as a signed 32-bit number.
    if (v[2] == 0 || v[3] == 0 || v[0] > 0x7fffffffu || v[1] > 0x7fffffffu)
        return std::nullopt;
    return Rect{double(v[0]), double(v[1]), double(v[2]), double(v[3])};
}

} // namespace kelo::platform::x11
