#include "DashboardPopover.h"

#include "KeloWindows.h"
#include "Wait.h"

using namespace std::chrono_literals;

namespace kelo::e2e {

std::optional<XRect> DashboardPopover::find() {
    return keloWindowOfSize(desktop_, 380, 600);
}

std::optional<XRect> DashboardPopover::open() {
    std::optional<XRect> rect;
    waitUntil(
        [&] {
            if (!desktop_.xdotool({"mousemove", "1908", "12", "click", "1"}))
                return false;
            return waitUntil([&] { return (rect = find()).has_value(); }, 2s);
        },
        10s);
    return rect;
}

bool DashboardPopover::close(int x, int y) {
    if (!desktop_.xdotool({"mousemove", QString::number(x), QString::number(y), "click", "1"}))
        return false;
    return waitUntil([&] { return !find(); });
}

QImage DashboardPopover::image(const XRect& r) {
    return desktop_.screenshot().copy(r.x, r.y, r.width, r.height);
}

bool DashboardPopover::click(const XRect& r, int x, int y) {
    return desktop_.xdotool(
        {"mousemove", QString::number(r.x + x), QString::number(r.y + y), "click", "1"});
}

} // namespace kelo::e2e
