/*
 * Packs raw path byte arrays as length-prefixed records and unpacks them in order. For example,
 * the paths "ab" and "" encode as 00 00 00 02 'a' 'b' 00 00 00 00, which is ten bytes.
 */
#include "store/FilePathList.h"

#include <QtEndian>

namespace kelo::store {

QByteArray encodeFilePaths(const QList<QByteArray>& paths) {
    QByteArray out;
    for (const QByteArray& path : paths) {
        char length[4];
        qToBigEndian<quint32>(quint32(path.size()), length);
        out.append(length, 4);
        out.append(path);
    }
    return out;
}

QList<QByteArray> decodeFilePaths(const QByteArray& blob) {
    QList<QByteArray> paths;
    qsizetype at = 0;
    while (blob.size() - at >= 4) {
        const quint32 length = qFromBigEndian<quint32>(blob.constData() + at);
        at += 4;
        // A length larger than the bytes left stops decoding; a tail shorter than four bytes is
        // ignored as well.
        if (quint64(blob.size() - at) < length)
            break;
        paths.append(blob.mid(at, length));
        at += length;
    }
    return paths;
}

} // namespace kelo::store
