#include "windows/ScreenGeometry.h"

namespace kelo::windows::ScreenGeometry {

std::optional<double> primaryHeight(platform::Screens& screens) {
    auto list = screens.screens();
    if (list.empty())
        return std::nullopt;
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

} // namespace kelo::windows::ScreenGeometry
