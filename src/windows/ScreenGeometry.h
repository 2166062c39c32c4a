#pragma once

#include "platform/Geometry.h"
#include "platform/Screens.h"

#include <optional>
#include <vector>

namespace kelo::windows {

// The two coordinate systems: window-server (top-left of the primary screen, y
// down; X root coordinates) and screen (bottom-left of the primary screen, y
// up). Every conversion flips y against the primary screen's frame height.
namespace ScreenGeometry {

// The primary screen's frame height; none when the system lists no screen.
std::optional<double> primaryHeight(platform::Screens& screens);

// Either direction; applying it twice gives the input back.
inline Rect convert(const Rect& r, double primaryHeight) {
    return flipped(r, primaryHeight);
}
inline Point convert(Point p, double primaryHeight) {
    return flipped(p, primaryHeight);
}

// Against the current primary screen, or `fallbackHeight` when there is none.
Rect convert(const Rect& r, platform::Screens& screens, double fallbackHeight = 0);
Point convert(Point p, platform::Screens& screens, double fallbackHeight = 0);

// The first screen, in the system's order, whose frame holds the screen-coordinate
// point (left and bottom edges in, right and top edges out).
std::optional<platform::ScreenInfo>
screenContaining(Point screenPoint, const std::vector<platform::ScreenInfo>& screens);

// The main screen, else the first one; none without screens.
std::optional<platform::ScreenInfo> mainOrFirst(platform::Screens& screens);

// The screen whose frame shares the most area with `frame` (screen coordinates),
// else `fallback`.
std::optional<platform::ScreenInfo> screenShowing(const Rect& frame,
                                                  const std::vector<platform::ScreenInfo>& screens,
                                                  std::optional<platform::ScreenInfo> fallback);

} // namespace ScreenGeometry

} // namespace kelo::windows
