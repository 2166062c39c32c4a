#include "KeloWindows.h"

namespace kelo::e2e {

std::optional<XRect> keloWindowOfSize(Desktop& desktop, int width, int height) {
    auto r = desktop.run(QStringLiteral("xdotool"),
                         {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                          QStringLiteral("--classname"), QStringLiteral("kelo")});
    for (const QByteArray& line : r.out.split('\n')) {
        bool ok = false;
        WindowId w = line.trimmed().toUInt(&ok);
        if (!ok)
            continue;
        auto rect = desktop.probe().clientRect(w);
        if (rect && rect->width == width && rect->height == height && desktop.probe().isMapped(w))
            return rect;
    }
    return std::nullopt;
}

std::optional<XRect> dashboardPopover(Desktop& desktop) {
    return keloWindowOfSize(desktop, 380, 600);
}

std::optional<XRect> openDashboardFromTray(Desktop& desktop) {
    using namespace std::chrono_literals;
    std::optional<XRect> rect;
    waitUntil(
        [&] {
            if (!desktop.xdotool({"mousemove", "1908", "12", "click", "1"}))
                return false;
            return waitUntil([&] { return (rect = dashboardPopover(desktop)).has_value(); }, 2s);
        },
        10s);
    return rect;
}

} // namespace kelo::e2e
