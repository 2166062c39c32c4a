#pragma once

#include <QByteArray>
#include <QList>

namespace kelo::store {

// A list of raw file paths in one blob: each entry is its length (4 bytes, big
// endian) and its bytes, so any byte sequence, spaces and invalid UTF-8 included,
// comes back exactly as it went in.
QByteArray encodeFilePaths(const QList<QByteArray>& paths);
// A blob cut short gives the entries that were complete.
QList<QByteArray> decodeFilePaths(const QByteArray& blob);

} // namespace kelo::store
