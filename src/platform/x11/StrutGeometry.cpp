#include "platform/x11/StrutGeometry.h"

#include <algorithm>

namespace kelo::platform::x11 {

std::vector<Strut> strutsFrom(const std::vector<std::uint32_t>& p,
                              const std::vector<std::uint32_t>& plain, Size root) {
    Strut s;
    if (p.size() >= 12) {
        s = {double(p[0]), double(p[1]), double(p[2]), double(p[3]), double(p[4]),  double(p[5]),
             double(p[6]), double(p[7]), double(p[8]), double(p[9]), double(p[10]), double(p[11])};
    } else if (plain.size() >= 4) {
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
        if (!reserved.intersection(monitor))
            return;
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

} // namespace kelo::platform::x11
