/*
 * Computes the pixel size of a window thumbnail by scaling the source size down uniformly until it
 * fits the maximum.
 */
#include "platform/WindowCapture.h"

#include <algorithm>
#include <cmath>

namespace kelo::platform {

QSize fitWithin(Size source, Size maximum) {
    const double w = std::isfinite(source.width) ? std::max(source.width, 0.0) : 0.0;
    const double h = std::isfinite(source.height) ? std::max(source.height, 0.0) : 0.0;
    const double mw = std::isfinite(maximum.width) ? std::max(maximum.width, 0.0) : 0.0;
    const double mh = std::isfinite(maximum.height) ? std::max(maximum.height, 0.0) : 0.0;
    // One scale is used for both sides, capped at 1. Example: 294 × 147 into 96 × 96 gives s =
    // 96/294, so the result is 96 × 48. Non-finite or negative sizes count as 0 and end at 1 × 1.
    const double s = std::min({mw / std::max(w, 1.0), mh / std::max(h, 1.0), 1.0});
    // The allowance keeps 147 × (96 / 147) at 96; it is far below any real pixel.
    auto whole = [](double v) {
        return int(std::clamp(std::floor(v + 1e-9), 1.0, double(1 << 30)));
    };
    return {whole(w * s), whole(h * s)};
}

} // namespace kelo::platform
