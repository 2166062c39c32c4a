#include "clipboard/ClipboardImage.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

namespace kelo::clipboard {

namespace {

// Enough for kMaxImagePixels at four bytes a pixel, and no more.
constexpr int kAllocationLimitMiB = int(kMaxImagePixels * 4 / (1024 * 1024)) + 1;

std::optional<QSize> announcedSize(QImageReader& reader) {
    if (!reader.canRead())
        return std::nullopt;
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return std::nullopt;
    if (qint64(size.width()) * size.height() > kMaxImagePixels)
        return std::nullopt;
    return size;
}

QSize fitted(QSize size, QSize bounds) {
    if (size.width() <= bounds.width() && size.height() <= bounds.height())
        return size;
    QSize out = size.scaled(bounds, Qt::KeepAspectRatio);
    return out.expandedTo(QSize(1, 1));
}

} // namespace

QImage decodeScaled(const QByteArray& bytes, QSize bounds, const QByteArray& format) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(format.isEmpty());
    reader.setAllocationLimit(kAllocationLimitMiB);
    auto size = announcedSize(reader);
    if (!size)
        return {};
    const QSize target = fitted(*size, bounds);
    // The PNG and JPEG readers decode straight into the smaller image.
    if (target != *size)
        reader.setScaledSize(target);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (image.size() != target)
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

std::optional<QByteArray> pngForStore(const QByteArray& bytes, bool isPng) {
    if (bytes.isEmpty() || bytes.size() > kMaxImageBytes)
        return std::nullopt;
    if (isPng) {
        // Decoding at a small size proves the whole stream, at the memory of a
        // thumbnail, and the bytes are kept as the owner made them.
        if (decodeScaled(bytes, QSize(64, 64), "png").isNull())
            return std::nullopt;
        return bytes;
    }
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    QImageReader reader(&in);
    reader.setAllocationLimit(kAllocationLimitMiB);
    if (!announcedSize(reader))
        return std::nullopt;
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, "png");
    if (!writer.write(image))
        return std::nullopt;
    return png;
}

} // namespace kelo::clipboard
