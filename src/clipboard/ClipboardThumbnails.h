#pragma once

#include "clipboard/ClipboardService.h"

#include <QHash>
#include <QQuickImageProvider>

namespace kelo::clipboard {

// Thumbnails of image entries for the history rows ("image://clipboard/<id>"):
// each is decoded once per run, at most 88 high and 352 wide (a 20000 × 80 strip
// is not kept at full width), and kept for the rest of the run.
class ClipboardThumbnails final : public QQuickImageProvider {
public:
    explicit ClipboardThumbnails(ClipboardService& service);

    static constexpr int kMaxHeight = 88;
    static constexpr int kMaxWidth = 352;

    // The thumbnail for one entry's image bytes; null when they do not decode.
    static QImage make(const QByteArray& bytes);

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

private:
    ClipboardService& service_;
    QHash<QString, QImage> cache_;
};

} // namespace kelo::clipboard
