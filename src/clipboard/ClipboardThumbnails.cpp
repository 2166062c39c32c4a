/*
 * Serves each clipboard image entry's thumbnail to QML by its persistent id, decoding the entry's
 * bytes through decodeScaled on the first request and answering later requests from cache_.
 */
#include "clipboard/ClipboardThumbnails.h"

#include "clipboard/ClipboardImage.h"

namespace kelo::clipboard {

ClipboardThumbnails::ClipboardThumbnails(ClipboardService& service)
    : QQuickImageProvider(QQuickImageProvider::Image), service_(service) {}

QImage ClipboardThumbnails::make(const QByteArray& bytes) {
    return decodeScaled(bytes, QSize(kMaxWidth, kMaxHeight));
}

QImage ClipboardThumbnails::requestImage(const QString& id, QSize* size, const QSize&) {
    auto cached = cache_.constFind(id);
    QImage image;
    if (cached != cache_.constEnd()) {
        image = *cached;
    } else {
        // The id is the entry's persistent id as decimal text; text that is not a number gives 0
        // and so matches only an entry whose id is 0.
        const qint64 wanted = id.toLongLong();
        for (auto* item : service_.items()) {
            if (item->persistentId() != wanted || !item->imageData())
                continue;
            image = make(*item->imageData());
            // Only what decoded is kept: an entry that failed shows its icon.
            if (!image.isNull())
                cache_.insert(id, image);
            break;
        }
    }
    if (size)
        *size = image.size();
    return image;
}

} // namespace kelo::clipboard
