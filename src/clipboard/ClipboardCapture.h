#pragma once

#include "platform/Clipboard.h"
#include "store/ClipboardItem.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelo::clipboard {

// What one clipboard change gives to record: only the field of its kind is set.
struct ClipboardCapture {
    store::ClipboardItem::Kind kind = store::ClipboardItem::Kind::Text;
    std::optional<QString> text;
    std::optional<QByteArray> png;
    QList<QByteArray> filePaths;
};

// Content a password manager marks as secret, or as not worth keeping.
bool isConcealed(const QStringList& types);

// Whether a copy's text only names the image copied with it (a single address
// with an http, https, file or data scheme), so the image is what to keep.
bool isImageAddress(const QString& trimmedText);

// Reads the clipboard's current content within the read bounds and decides what
// to record: a file list, else an image, else text. None when there is nothing
// to record, the content is concealed, or the type list cannot be read (the
// marker check must never fail open).
std::optional<ClipboardCapture> captureClipboard(platform::ClipboardSource& clipboard);

} // namespace kelo::clipboard
