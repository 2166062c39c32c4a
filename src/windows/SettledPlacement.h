#pragma once

#include "windows/WindowLayout.h"

#include "platform/Geometry.h"

namespace kelo::windows {

// Where a window goes when it keeps another size than the layout asked for (a
// fixed-size dialog, a minimum size larger than the target): centred on the
// target for the centred placements, against the target's outer edges for
// halves and quarters, and moved back inside `bounds` (the screen's visible
// frame) wherever its size fits. All rectangles in screen coordinates (y up).
namespace SettledPlacement {

// Whether the window took a size far enough from the target's to need placing
// again (more than the rounding of one pixel on either side).
bool sizeDiffers(Size actual, const Rect& target);

// `centred` places the size on the target's centre whatever the layout (the
// step presets).
Rect place(WindowLayout layout, const Rect& target, Size actual, const Rect& bounds,
           bool centred = false);

} // namespace SettledPlacement

} // namespace kelo::windows
