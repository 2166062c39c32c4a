#include "KeloWindows.h"

#include <functional>

namespace kelo::e2e {

namespace {

// The first of Kelo's mapped windows that `wanted` accepts.
std::optional<XRect> keloWindow(Desktop& desktop,
                                const std::function<bool(WindowId, const XRect&)>& wanted) {
    auto r = desktop.run(QStringLiteral("xdotool"),
                         {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                          QStringLiteral("--classname"), QStringLiteral("kelo")});
    for (const QByteArray& line : r.out.split('\n')) {
        bool ok = false;
        WindowId w = line.trimmed().toUInt(&ok);
        if (!ok)
            continue;
        auto rect = desktop.probe().clientRect(w);
        if (rect && wanted(w, *rect) && desktop.probe().isMapped(w))
            return rect;
    }
    return std::nullopt;
}

} // namespace

std::optional<XRect> keloWindowOfSize(Desktop& desktop, int width, int height) {
    return keloWindow(desktop, [&](WindowId, const XRect& rect) {
        return rect.width == width && rect.height == height;
    });
}

std::optional<XRect> keloWindowTitled(Desktop& desktop, const QString& title) {
    return keloWindow(desktop,
                      [&](WindowId w, const XRect&) { return desktop.probe().title(w) == title; });
}

} // namespace kelo::e2e
