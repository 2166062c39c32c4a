#pragma once

#include "Desktop.h"

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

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
// Waits until that window is mapped with a rectangle `ready` accepts (any when
// none is given) and answers it; nothing when that does not happen in time, with
// the last rectangle seen in `lastSeen`.
std::optional<XRect> awaitKeloWindow(Desktop& desktop, const QString& title,
                                     const std::function<bool(const XRect&)>& ready = {},
                                     std::optional<XRect>* lastSeen = nullptr,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(10));

// The snap preview's tiles as the X server has them, in root coordinates: without
// a compositor the preview window is shaped to what it draws. Empty while it shows
// nothing.
std::vector<XRect> snapPreviewShape(Desktop& desktop);
// Whether the preview shows the tile of `target` (a screen at scale 1, without a
// compositor): the tile, the target less 6 px on each side with round corners,
// covers the middle of each of its edges from inside, and the preview nothing just
// outside them (where the outline of the window beside it never reaches).
bool snapPreviewShows(Desktop& desktop, const XRect& target);

} // namespace kelo::e2e
