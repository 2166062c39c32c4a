#pragma once

#include "windows/SnapEngine.h"

#include "platform/Geometry.h"
#include "platform/Screens.h"
#include "platform/WindowSystem.h"

#include <QString>

#include <optional>
#include <vector>

namespace kelo::dragsnap {

// The screen under a top-left point, with its visible frame in top-left
// coordinates: the first screen whose frame holds the point, else the main screen.
struct CursorScreen {
    platform::ScreenInfo screen;
    Rect visibleFrame; // top-left coordinates
};
std::optional<CursorScreen> screenUnderCursor(Point topLeftPoint, platform::Screens& screens);

// Height of the first screen's frame, 0 when there is none.
double primaryHeight(platform::Screens& screens);

// Between top-left and bottom-left global coordinates (its own inverse).
Rect flippedRect(const Rect& r, platform::Screens& screens);

// Each of minX, minY, width and height differs by strictly less than `tolerance`.
bool rectsApproximatelyEqual(const Rect& a, const Rect& b, double tolerance);

// Any character outside 32..126 (DEL, 127, is a control character); false for
// the empty text.
bool containsNonPrintableASCII(const QString& text);

// A 4 pt bar centred on the first moved edge of `live`; none without movements.
std::optional<Rect> guideRect(const std::vector<windows::SnapEngine::EdgeMovement>& movements,
                              const Rect& live);

// Where a press lands on a window's frame: on its title bar (the top band the
// window manager draws above the client, between the side borders and below the
// top border), on one of the borders around the client (an edge, or a corner
// where two meet), or on neither (inside the client, or off the frame). The top
// border is as thick as the thinner side border.
struct FramePress {
    bool titleBar = false;
    std::optional<platform::WindowSystem::FrameEdge> edge;
};
FramePress framePressAt(const Rect& frame, const platform::WindowSystem::Extents& extents,
                        Point press);

// Texts for log messages.
QString describe(const Rect& r);
QString describe(Point p);
QString describe(const std::vector<Rect>& rects);
// "move", "resize", or "none" before the drag is classified.
const char* modeName(const std::optional<windows::SnapEngine::DragMode>& mode);

} // namespace kelo::dragsnap
