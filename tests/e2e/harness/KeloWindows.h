#pragma once

#include "Desktop.h"

#include <optional>

namespace kelo::e2e {

// Kelo's mapped window of exactly this size, in root coordinates. The popover
// has no WM_STATE (it is an override-redirect popup), so windows are found by
// their class rather than through the window manager's lists.
std::optional<XRect> keloWindowOfSize(Desktop& desktop, int width, int height);

// Kelo's window with this title that the window manager manages ("App Switcher",
// "Command Palette", "Clipboard History"), mapped or not.
std::optional<WindowId> keloWindowTitled(Desktop& desktop, const QString& title);
// Its client rectangle in root coordinates while it is mapped, else nothing.
std::optional<XRect> mappedKeloWindowRect(Desktop& desktop, const QString& title);

} // namespace kelo::e2e
