#include "windows/SettledPlacement.h"

#include <algorithm>
#include <cmath>

namespace kelo::windows::SettledPlacement {

namespace {

// Rounding of both edges to whole pixels can change a size by one pixel.
constexpr double kSizeTolerance = 1.5;

enum class Anchor { start, centre, end };

// In screen coordinates "start" is the left edge or the bottom edge.
double along(Anchor a, double targetMin, double targetLength, double length) {
    switch (a) {
    case Anchor::start:
        return targetMin;
    case Anchor::end:
        return targetMin + targetLength - length;
    case Anchor::centre:
        return targetMin + (targetLength - length) / 2;
    }
    return targetMin;
}

// Inside [lo, lo + room] when the length fits; else its far end (the left edge,
// or the top edge where the title bar is) stays visible.
double keepInside(double v, double length, double lo, double room, bool farEndFirst) {
    if (length <= room)
        return std::clamp(v, lo, lo + room - length);
    return farEndFirst ? lo + room - length : lo;
}

} // namespace

bool sizeDiffers(Size actual, const Rect& target) {
    return std::abs(actual.width - target.width) > kSizeTolerance ||
           std::abs(actual.height - target.height) > kSizeTolerance;
}

Rect place(WindowLayout layout, const Rect& target, Size actual, const Rect& bounds, bool centred) {
    Anchor h = Anchor::centre, v = Anchor::centre;
    if (!centred) {
        switch (layout) {
        case WindowLayout::leftHalf:
            h = Anchor::start, v = Anchor::end; // left edge, top aligned
            break;
        case WindowLayout::rightHalf:
            h = Anchor::end, v = Anchor::end;
            break;
        case WindowLayout::topHalf:
            h = Anchor::start, v = Anchor::end;
            break;
        case WindowLayout::bottomHalf:
            h = Anchor::start, v = Anchor::start;
            break;
        case WindowLayout::topLeft:
            h = Anchor::start, v = Anchor::end;
            break;
        case WindowLayout::topRight:
            h = Anchor::end, v = Anchor::end;
            break;
        case WindowLayout::bottomLeft:
            h = Anchor::start, v = Anchor::start;
            break;
        case WindowLayout::bottomRight:
            h = Anchor::end, v = Anchor::start;
            break;
        case WindowLayout::maximize:
        case WindowLayout::center:
            break;
        }
    }
    Rect r{along(h, target.minX(), target.width, actual.width),
           along(v, target.minY(), target.height, actual.height), actual.width, actual.height};
    if (bounds.isFinite() && bounds.width > 0 && bounds.height > 0) {
        r.x = keepInside(r.x, r.width, bounds.minX(), bounds.width, false);
        // y grows upwards: the top edge is the far end.
        r.y = keepInside(r.y, r.height, bounds.minY(), bounds.height, true);
    }
    return r;
}

} // namespace kelo::windows::SettledPlacement
