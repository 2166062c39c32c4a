#pragma once

#include "Desktop.h"

#include <optional>

namespace kelo::e2e {

// Kelo's mapped window of exactly this size, in root coordinates. The popover
// has no WM_STATE (it is an override-redirect popup), so windows are found by
// their class rather than through the window manager's lists.
std::optional<XRect> keloWindowOfSize(Desktop& desktop, int width, int height);
// Kelo's mapped window with this title (a panel: "Clipboard History"), in root
// coordinates.
std::optional<XRect> keloWindowTitled(Desktop& desktop, const QString& title);

} // namespace kelo::e2e
