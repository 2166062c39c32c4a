/*
 * Finds kelo's windows on a test desktop and checks its snap preview, all in root coordinates
 * through the desktop's probe and xdotool. Windows the window manager manages are found by title
 * in its client list, while unmanaged ones are found by class name with xdotool. awaitKeloWindow
 * polls mappedKeloWindowRect until a caller's predicate accepts the rectangle. snapPreviewShows
 * tests sample points against the preview's X shape instead of comparing rectangles exactly.
 */
#include "KeloWindows.h"

#include <algorithm>

namespace kelo::e2e {

std::optional<XRect> keloWindowOfSize(Desktop& desktop, int width, int height) {
    auto r = desktop.run(QStringLiteral("xdotool"),
                         {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                          QStringLiteral("--classname"), QStringLiteral("kelo")});
    // xdotool prints one window id per line; lines that do not parse as a number, such as the
    // trailing empty one, are skipped.
    for (const QByteArray& line : r.out.split('\n')) {
        bool ok = false;
        WindowId w = line.trimmed().toUInt(&ok);
        if (!ok)
            continue;
        auto rect = desktop.probe().clientRect(w);
        // The first listed window with exactly this size that is also mapped wins.
        if (rect && rect->width == width && rect->height == height && desktop.probe().isMapped(w))
            return rect;
    }
    return std::nullopt;
}

std::optional<WindowId> keloWindowTitled(Desktop& desktop, const QString& title) {
    // The first window in the client list with an exactly equal title is answered.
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
            // An empty `ready` accepts any mapped rectangle.
            return rect && (!ready || ready(*rect));
        },
        timeout);
    // Written whether or not the wait succeeded, so a timed-out test can report where the window
    // was.
    if (lastSeen)
        *lastSeen = rect;
    return shown ? rect : std::nullopt;
}

std::vector<XRect> snapPreviewShape(Desktop& desktop) {
    std::vector<XRect> all;
    // The union of the shape rectangles of every mapped override-redirect window carrying that
    // name.
    for (WindowId w : desktop.probe().mappedOverrideRedirectWindows("Kelo snap preview"))
        for (const XRect& r : desktop.probe().boundingShape(w))
            all.push_back(r);
    return all;
}

bool snapPreviewShows(Desktop& desktop, const XRect& target) {
    const auto shape = snapPreviewShape(desktop);
    auto covers = [&](int x, int y) {
        return std::any_of(shape.begin(), shape.end(), [&](const XRect& r) {
            // Half-open bounds: x + width is just outside a rectangle.
            return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
        });
    };
    // For target (0, 0, 800, 600): the tile spans 6..794 by 6..594, so (8, 300), (791, 300), (400,
    // 8) and (400, 591) must be covered, and (4, 300), (795, 300), (400, 4) and (400, 595) must
    // not. Only edge midpoints are sampled, so the round corners never matter.
    const int inset = 6, margin = 2;
    const int left = target.x + inset, top = target.y + inset;
    const int right = target.x + target.width - inset, bottom = target.y + target.height - inset;
    const int midX = (left + right) / 2, midY = (top + bottom) / 2;
    return covers(left + margin, midY) && covers(right - 1 - margin, midY) &&
           covers(midX, top + margin) && covers(midX, bottom - 1 - margin) &&
           !covers(left - margin, midY) && !covers(right - 1 + margin, midY) &&
           !covers(midX, top - margin) && !covers(midX, bottom - 1 + margin);
}

} // namespace kelo::e2e
