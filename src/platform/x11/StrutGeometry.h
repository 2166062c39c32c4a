#pragma once

#include "platform/Geometry.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace kelo::platform::x11 {

// One window's reserved screen edges, in the form of _NET_WM_STRUT_PARTIAL:
// widths from the root window's edges and the span along each edge.
struct Strut {
    double left = 0, right = 0, top = 0, bottom = 0;
    double leftStartY = 0, leftEndY = 0, rightStartY = 0, rightEndY = 0;
    double topStartX = 0, topEndX = 0, bottomStartX = 0, bottomEndX = 0;
};

// From the raw property: 12 values of _NET_WM_STRUT_PARTIAL, else the 4 of
// _NET_WM_STRUT (which span the whole edge of a root of size `root`).
std::vector<Strut> strutsFrom(const std::vector<std::uint32_t>& partial,
                              const std::vector<std::uint32_t>& plain, Size root);

// A monitor (top-left root coordinates) less the struts that reach into it. A
// strut that would leave nothing of the monitor is ignored.
Rect visibleFrame(const Rect& monitor, const std::vector<Strut>& struts, Size root);

// The visible frame kept inside the work area the window manager publishes
// (_NET_WORKAREA of the current desktop), which also covers panels that the window
// manager draws itself and that carry no strut. The work area is one rectangle for
// all monitors: an edge of it that the struts already explain (the window manager
// took the struts off the whole root) is left to the per-monitor strut rule, and an
// edge they do not explain bounds only the monitors whose edge is an outer edge of
// the layout: no other monitor of `monitors` lies beyond it. A monitor shorter or
// narrower than the root still has its own outer edges, and a panel drawn there is
// only in the work area. A work area that would leave nothing is ignored.
Rect withinWorkArea(const Rect& visible, const Rect& monitor, const Rect& workArea,
                    const std::vector<Strut>& struts, Size root, const std::vector<Rect>& monitors);

// The current desktop's rectangle of a _NET_WORKAREA value (four numbers per
// desktop); the first desktop's when the current one has none.
std::optional<Rect> workAreaOf(const std::vector<std::uint32_t>& values,
                               std::optional<std::uint32_t> currentDesktop);

} // namespace kelo::platform::x11
