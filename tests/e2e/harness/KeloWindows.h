#pragma once

#include "Desktop.h"

#include <optional>

namespace kelo::e2e {

// Kelo's mapped window of exactly this size, in root coordinates. The popover
// has no WM_STATE (it is an override-redirect popup), so windows are found by
// their class rather than through the window manager's lists.
std::optional<XRect> keloWindowOfSize(Desktop& desktop, int width, int height);

// The dashboard popover (380 × 600) when it shows.
std::optional<XRect> dashboardPopover(Desktop& desktop);
// Clicks the tray icon (on a desktop with `tray`, trayer holds only Kelo's, at the top
// right) until the dashboard shows: right after a start the icon may still be on its
// way into the tray, so an unanswered click is repeated for up to 10 s.
std::optional<XRect> openDashboardFromTray(Desktop& desktop);

} // namespace kelo::e2e
