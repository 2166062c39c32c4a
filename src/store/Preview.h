#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace kelo::store {

constexpr int kPreviewLength = 120;

// `text` trimmed of white space and line breaks; longer than 120 user-perceived
// characters (extended grapheme clusters) it is cut there and "…" appended.
QString textPreview(const QString& text);

// The part after the last '/', trailing separators ignored ("/tmp/x/" gives "x",
// "/" stays "/").
QString lastPathComponent(const QByteArray& path);

// The last component of each path, in order, joined with ", ".
QString fileNamesPreview(const QList<QByteArray>& paths);

} // namespace kelo::store
