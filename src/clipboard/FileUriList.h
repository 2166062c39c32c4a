#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

namespace kelo::clipboard {

// The local file paths of a text/uri-list (RFC 2483: one URI a line, CRLF or LF,
// '#' lines are comments), as raw percent-decoded bytes. None when any URI is not
// a local file: URI (another scheme, another host), or when there is none.
std::optional<QList<QByteArray>> filePathsFromUriList(const QByteArray& list);

// The same for x-special/gnome-copied-files: "copy" or "cut" on the first line,
// then the URIs.
std::optional<QList<QByteArray>> filePathsFromGnomeCopiedFiles(const QByteArray& list);

} // namespace kelo::clipboard
