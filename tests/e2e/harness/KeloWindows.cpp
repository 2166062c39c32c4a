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

} // namespace kelo::e2e
