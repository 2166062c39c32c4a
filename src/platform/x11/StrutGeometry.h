#pragma once

#include "platform/Geometry.h"

#include <cstdint>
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

} // namespace kelo::platform::x11
