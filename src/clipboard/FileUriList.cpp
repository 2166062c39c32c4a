/*
 * Turns clipboard file lists into local paths: both public functions split the text on LF, and
 * pathsOf checks each non-comment line with localPath, so one foreign URI rejects the whole list.
 */
#include "clipboard/FileUriList.h"

namespace kelo::clipboard {

namespace {

std::optional<QByteArray> localPath(const QByteArray& uri) {
    const QByteArray scheme = "file:";
    if (uri.size() <= scheme.size() || uri.left(scheme.size()).toLower() != scheme)
        return std::nullopt;
    QByteArray rest = uri.mid(scheme.size());
    if (rest.startsWith("//")) {
        // file://host/path: only this machine's files are files here.
        const qsizetype slash = rest.indexOf('/', 2);
        if (slash < 0)
            return std::nullopt;
        const QByteArray host = rest.mid(2, slash - 2).toLower();
        if (!host.isEmpty() && host != "localhost")
            return std::nullopt;
        rest = rest.mid(slash);
    }
    // Also turns away forms such as "file:home/a", whose rest has no leading slash.
    if (!rest.startsWith('/'))
        return std::nullopt;
    // A query or fragment is no part of a file's name.
    const qsizetype cut = rest.indexOf('#');
    if (cut >= 0)
        rest.truncate(cut);
    QByteArray path = QByteArray::fromPercentEncoding(rest);
    // A percent-encoded %00 would end the name early for any C string API, so such a path is
    // refused.
    if (path.contains('\0'))
        return std::nullopt;
    return path;
}

std::optional<QList<QByteArray>> pathsOf(const QList<QByteArray>& lines) {
    QList<QByteArray> paths;
    for (QByteArray line : lines) {
        // trimmed() also drops the CR of a CRLF line end.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        auto path = localPath(line);
        if (!path)
            return std::nullopt;
        paths.append(*path);
    }
    // Empty or comment-only text gives none rather than an empty list.
    if (paths.isEmpty())
        return std::nullopt;
    return paths;
}

} // namespace

std::optional<QList<QByteArray>> filePathsFromUriList(const QByteArray& list) {
    return pathsOf(list.split('\n'));
}

std::optional<QList<QByteArray>> filePathsFromGnomeCopiedFiles(const QByteArray& list) {
    QList<QByteArray> lines = list.split('\n');
    if (lines.isEmpty())
        return std::nullopt;
    const QByteArray verb = lines.takeFirst().trimmed();
    if (verb != "copy" && verb != "cut")
        return std::nullopt;
    return pathsOf(lines);
}

} // namespace kelo::clipboard
