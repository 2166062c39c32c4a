/*
 * Answers the view's image requests by splitting the id into kind, address number and id number.
 * Group and window icons come from the palette state, and thumbnails come from the thumbnail
 * cache.
 */
#include "switching/PaletteImageProvider.h"

namespace kelo::switching {

PaletteImageProvider::PaletteImageProvider(CommandPaletteState& state, WindowThumbnails& thumbnails)
    : QQuickImageProvider(QQuickImageProvider::Image), state_(state), thumbnails_(thumbnails) {}

QImage PaletteImageProvider::requestImage(const QString& id, QSize* size, const QSize& requested) {
    const QStringList parts = id.split(u'/');
    QImage image;
    bool ok = false;
    // Any id that is not three parts with a numeric last part leaves ok false, so no lookup runs
    // and the image stays null.
    const quint64 number = parts.size() == 3 ? parts[2].toULongLong(&ok) : 0;
    if (ok && parts[0] == QLatin1String("group"))
        image = state_.groupIcon(platform::Pid(number));
    else if (ok && parts[0] == QLatin1String("window"))
        image = state_.windowIcon(platform::WindowId(number));
    else if (ok && parts[0] == QLatin1String("thumb"))
        image = thumbnails_.cached(platform::WindowId(number)).value_or(QImage());
    // A null image becomes a 1x1 transparent pixel; icons larger than the requested size are
    // scaled down with their aspect kept, while thumbnails keep their cached size.
    if (image.isNull()) {
        image = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
    } else if (requested.isValid() && !requested.isEmpty() && parts[0] != QLatin1String("thumb") &&
               (image.width() > requested.width() || image.height() > requested.height())) {
        image = image.scaled(requested, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    if (size)
        *size = image.size();
    return image;
}

} // namespace kelo::switching
