/*
 * Implements the screen lookups over platform::Screens: the primary height that the y flip is
 * taken against, the main-or-first choice, and picking a screen by point or by shared area.
 */
#include "windows/ScreenGeometry.h"

namespace kelo::windows::ScreenGeometry {

std::optional<double> primaryHeight(platform::Screens& screens) {
    auto list = screens.screens();
    if (list.empty())
        return std::nullopt;
    // Takes the first screen in the system's list as the primary one, and its frame height is what
    // each flip mirrors y against.
    return list.front().frame.height;
}

Rect convert(const Rect& r, platform::Screens& screens, double fallbackHeight) {
    return convert(r, primaryHeight(screens).value_or(fallbackHeight));
}

Point convert(Point p, platform::Screens& screens, double fallbackHeight) {
    return convert(p, primaryHeight(screens).value_or(fallbackHeight));
}

std::optional<platform::ScreenInfo>
screenContaining(Point screenPoint, const std::vector<platform::ScreenInfo>& screens) {
    for (const auto& s : screens)
        if (s.frame.containsHalfOpen(screenPoint))
            return s;
    return std::nullopt;
}

std::optional<platform::ScreenInfo> mainOrFirst(platform::Screens& screens) {
    if (auto main = screens.mainScreen())
        return main;
    auto all = screens.screens();
    if (all.empty())
        return std::nullopt;
    return all.front();
}

std::optional<platform::ScreenInfo> screenShowing(const Rect& frame,
                                                  const std::vector<platform::ScreenInfo>& screens,
                                                  std::optional<platform::ScreenInfo> fallback) {
    std::optional<platform::ScreenInfo> best;
    double bestArea = 0;
    for (const auto& s : screens) {
        if (auto overlap = s.frame.intersection(frame)) {
            double area = overlap->width * overlap->height;
            // Strictly greater, so on equal overlap the earlier screen in the list keeps the pick,
            // and an overlap with zero area, such as touching edges, never counts.
            if (area > bestArea) {
                bestArea = area;
                best = s;
            }
        }
    }
    // With no positive overlap, an empty list included, the answer is `fallback`, which may itself
    // be empty.
    return best ? best : fallback;
}

} // namespace kelo::windows::ScreenGeometry
