/*
 * Builds short display strings: a trimmed text cut to a fixed number of user-perceived characters
 * with an ellipsis appended, and the last components of raw file paths joined with commas.
 * fileNamesPreview runs each path through lastPathComponent, which decodes the bytes with the
 * platform's file-name encoding.
 */
#include "store/Preview.h"

#include <QFile>
#include <QStringList>
#include <QTextBoundaryFinder>

namespace kelo::store {

QString textPreview(const QString& text) {
    const QString trimmed = text.trimmed();
    // Each cluster has at least one code unit, so a short text needs no scan.
    if (trimmed.size() <= kPreviewLength)
        return trimmed;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmed);
    int clusters = 0;
    qsizetype position = 0;
    // Each boundary found counts one cluster, so after kPreviewLength of them position is the
    // code-unit offset of the cut; for 130 ASCII letters the boundaries fall at 1..120 and the
    // result is the first 120 letters plus the ellipsis.
    while (clusters < kPreviewLength) {
        position = finder.toNextBoundary();
        // toNextBoundary gives -1 once no boundary is left: the text has fewer clusters than the
        // limit and is kept whole.
        if (position < 0)
            return trimmed;
        ++clusters;
    }
    // A text longer than the limit in code units can still hold exactly kPreviewLength clusters
    // (combining marks, surrogate pairs); it ends at the last boundary and needs no ellipsis.
    if (position >= trimmed.size())
        return trimmed;
    return trimmed.left(position) + QChar(0x2026);
}

QString lastPathComponent(const QByteArray& path) {
    qsizetype end = path.size();
    // Stops at one byte, so "///" is reduced to "/" and answered by the check below rather than
    // becoming empty.
    while (end > 1 && path.at(end - 1) == '/')
        --end;
    if (end == 1 && path.at(0) == '/')
        return QStringLiteral("/");
    // For "a/b/" end is 3 and slash is 1, so mid(2, 1) gives "b"; with no slash lastIndexOf gives
    // -1 and the whole name from offset 0 is taken.
    const qsizetype slash = path.lastIndexOf('/', end - 1);
    return QFile::decodeName(path.mid(slash + 1, end - slash - 1));
}

QString fileNamesPreview(const QList<QByteArray>& paths) {
    QStringList names;
    names.reserve(paths.size());
    for (const QByteArray& path : paths)
        names.append(lastPathComponent(path));
    return names.join(QStringLiteral(", "));
}

} // namespace kelo::store
