#pragma once

#include "windows/SnapEngine.h"

#include "platform/Geometry.h"
#include "platform/WindowSystem.h"

#include <map>
#include <optional>
#include <vector>

namespace kelo::dragsnap {

// The one drag the controller follows, from mouse-down to mouse-up.
struct DragSession {
    platform::WindowId window = 0; // the dragged client window
    platform::Pid pid = 0;
    // The listed window it matched; absent when its process lists none.
    std::optional<platform::WindowId> windowID;
    Rect originalFrame;
    Point press; // where the button went down
    // Decided once; never changes within the session.
    std::optional<windows::SnapEngine::DragMode> mode;
    Rect lastLiveFrame;
    std::optional<Rect> lastAvailableRect; // the move's current snap target
    std::optional<Point> tickCursor;       // the cursor the last move tick aimed from
    std::optional<Rect> shownHighlight;    // the window outlined with the target
    std::optional<std::vector<windows::SnapEngine::WindowSnapshot>> neighborSnapshots;
    std::optional<std::map<platform::WindowId, platform::WindowId>> neighborWindows;
    double neighborGap = 0; // the edge gap when the neighbours were captured
    bool firedResizeHaptic = false;
    bool pickerShown = false;
};

} // namespace kelo::dragsnap
