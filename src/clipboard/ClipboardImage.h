#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

namespace kelo::clipboard {

// Bounds on what a copy may hand Kelo, so that no other client can make it
// allocate without limit: the bytes of a payload, and the pixels an image header
// may announce (checked before anything is decoded).
constexpr qint64 kMaxImageBytes = 32 * 1024 * 1024;
constexpr qint64 kMaxTextBytes = 1024 * 1024;
constexpr qint64 kMaxFileListBytes = 1024 * 1024;
constexpr qint64 kMaxImagePixels = 50'000'000;

// The PNG to store for a copied image: PNG bytes unchanged once they decode,
// another image format re-encoded as PNG. None when the data does not decode, or
// its header announces more than kMaxImagePixels.
std::optional<QByteArray> pngForStore(const QByteArray& bytes, bool isPng);

// The image scaled to at most `bounds` (never enlarged), decoded at that size
// where the format allows, so a large image never sits in memory at full size.
// A null image when the data does not decode or is over the pixel bound.
QImage decodeScaled(const QByteArray& bytes, QSize bounds, const QByteArray& format = {});

} // namespace kelo::clipboard
