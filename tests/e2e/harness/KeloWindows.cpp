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

std::optional<WindowId> keloWindowTitled(Desktop& desktop, const QString& title) {
    for (WindowId w : desktop.probe().clientList())
        if (desktop.probe().title(w) == title)
            return w;
    return std::nullopt;
}

std::optional<XRect> mappedKeloWindowRect(Desktop& desktop, const QString& title) {
    auto w = keloWindowTitled(desktop, title);
    if (!w || !desktop.probe().isMapped(*w))
        return std::nullopt;
    return desktop.probe().clientRect(*w);
}

std::optional<XRect> awaitKeloWindow(Desktop& desktop, const QString& title,
                                     const std::function<bool(const XRect&)>& ready,
                                     std::optional<XRect>* lastSeen,
                                     std::chrono::milliseconds timeout) {
    std::optional<XRect> rect;
    const bool shown = waitUntil(
        [&] {
            rect = mappedKeloWindowRect(desktop, title);
            return rect && (!ready || ready(*rect));
        },
        timeout);
    if (lastSeen)
        *lastSeen = rect;
    return shown ? rect : std::nullopt;
}

} // namespace kelo::e2e
