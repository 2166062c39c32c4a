/*
 * Drives Kelo's dashboard popover through the X desktop. find spots it as a Kelo window of the
 * popover's scaled size, open clicks the tray icon until find sees it, and close clicks elsewhere
 * until find no longer sees it. click and image take popover-relative positions in points and turn
 * them into root pixels.
 */
#include "DashboardPopover.h"

#include "KeloWindows.h"
#include "Wait.h"

using namespace std::chrono_literals;

namespace kelo::e2e {

std::optional<XRect> DashboardPopover::find() {
    // The popover's size in points times the scale: at scale 2 it is looked for as 760 × 1200
    // pixels.
    return keloWindowOfSize(desktop_, 380 * scale_, 600 * scale_);
}

std::optional<XRect> DashboardPopover::open() {
    std::optional<XRect> rect;
    waitUntil(
        [&] {
            // trayer's only icon: 24 px square at the screen's top-right corner.
            const QString x = QString::number(desktop_.width() - 12);
            if (!desktop_.xdotool({"mousemove", x, "12", "click", "1"}))
                return false;
            // Each click gets two seconds to open the popover, and the outer ten-second wait
            // repeats the click, so a few clicks are tried in all.
            return waitUntil([&] { return (rect = find()).has_value(); }, 2s);
        },
        10s);
    return rect;
}

bool DashboardPopover::close(int x, int y) {
    if (!desktop_.xdotool({"mousemove", QString::number(x), QString::number(y), "click", "1"}))
        return false;
    // Waits for the default waitUntil timeout.
    return waitUntil([&] { return !find(); });
}

QImage DashboardPopover::image(const XRect& r) {
    return desktop_.screenshot().copy(r.x, r.y, r.width, r.height);
}

bool DashboardPopover::click(const XRect& r, int x, int y) {
    // Points are scaled before adding the popover's origin: at x 1000 with scale 2, point 10 is
    // clicked at root x 1020.
    return desktop_.xdotool({"mousemove", QString::number(r.x + x * scale_),
                             QString::number(r.y + y * scale_), "click", "1"});
}

} // namespace kelo::e2e
