/*
 * Sizes for the dashboard's bars. Each function clamps its input, treats non-finite values as 0
 * and applies a minimum size.
 */
#include "dashboard/WidgetMath.h"

#include <algorithm>
#include <cmath>

namespace kelo::dashboard::widgets {

namespace {
double finite(double v) {
    return std::isfinite(v) ? v : 0.0;
}
} // namespace

double clampedProgress(double progress) {
    return std::clamp(finite(progress), 0.0, 1.0);
}

double accentBarWidth(double width, double progress) {
    // Example: width 100 and progress 0.02 give 2, which is raised to 4.
    return std::max(finite(width) * clampedProgress(progress), 4.0);
}

double coreBarHeight(double height, double usagePercent) {
    double share = std::clamp(finite(usagePercent) / 100.0, 0.0, 1.0);
    return std::max(finite(height) * share, 2.0);
}

double memorySegmentWidth(double width, double value, double total) {
    // Any total below 1, including 0 or a negative value, divides by 1.
    double t = std::max(finite(total), 1.0);
    return std::max(finite(width) * finite(value) / t, 0.0);
}

} // namespace kelo::dashboard::widgets
