/*
 * Serves application icons to QML image URLs whose id is a process id, asking the current
 * platform's applications for an icon at the requested width.
 */
#include "dragsnap/AppIconProvider.h"

#include "platform/Platform.h"

#include <algorithm>

namespace kelo::dragsnap {

AppIconProvider::AppIconProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage AppIconProvider::requestImage(const QString& id, QSize* size, const QSize& requested) {
    bool ok = false;
    const int pid = id.toInt(&ok);
    QImage image;
    if (ok && platform::Platform::hasCurrent()) {
        // Requested widths below 16 are raised to 16, so 8 asks for 16; with no requested size, 40
        // is asked.
        const int want = requested.isValid() ? std::max(requested.width(), 16) : 40;
        image = platform::Platform::current().applications().icon(pid, want);
    }
    if (image.isNull()) {
        image = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
    }
    if (size)
        *size = image.size();
    return image;
}

} // namespace kelo::dragsnap
