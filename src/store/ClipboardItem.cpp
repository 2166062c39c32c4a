/*
 * Implements the clipboard item's stored properties. The kind is kept as its raw string, and each
 * setter goes through assignStored. Changes to kind, text or file paths also fire previewChanged,
 * because preview() is derived from them. imageData() asks the store context for bytes only while
 * imageLoaded_ is false and the item has a persistent id, then caches them. imageLoaded_ starts
 * true, so a freshly built item never queries the store.
 */
#include "store/ClipboardItem.h"

#include "store/Preview.h"
#include "store/StoreClock.h"
#include "store/StoreContext.h"

#include <QFile>

namespace kelo::store {

// Text leaves the switch for the shared return, so any value not named also maps to "text".
QString ClipboardItem::rawValue(Kind kind) {
    switch (kind) {
    case Kind::Image:
        return QStringLiteral("image");
    case Kind::File:
        return QStringLiteral("file");
    case Kind::Text:
        break;
    }
    return QStringLiteral("text");
}

ClipboardItem::ClipboardItem() : createdAt_(storeNow()) {}

// imageDirty_ starts true here, unlike the default constructor, even when imageData is empty.
ClipboardItem::ClipboardItem(Kind kind, std::optional<QString> text,
                             std::optional<QByteArray> imageData, QList<QByteArray> filePaths,
                             std::optional<QString> sourceBundleID,
                             std::optional<QString> sourceAppName)
    : kindRaw_(rawValue(kind)), text_(std::move(text)), imageData_(std::move(imageData)),
      imageDirty_(true), filePaths_(std::move(filePaths)), createdAt_(storeNow()),
      sourceBundleID_(std::move(sourceBundleID)), sourceAppName_(std::move(sourceAppName)) {}

void ClipboardItem::setKindRaw(const QString& raw) {
    if (assignStored(kindRaw_, raw, &ClipboardItem::kindRawChanged))
        emit previewChanged();
}

ClipboardItem::Kind ClipboardItem::kind() const {
    if (kindRaw_ == QLatin1String("image"))
        return Kind::Image;
    if (kindRaw_ == QLatin1String("file"))
        return Kind::File;
    return Kind::Text;
}

void ClipboardItem::setText(const std::optional<QString>& text) {
    if (assignStored(text_, text, &ClipboardItem::textChanged))
        emit previewChanged();
}

const std::optional<QByteArray>& ClipboardItem::imageData() const {
    if (!imageLoaded_) {
        // With no context or a persistentId of 0, the cached value stays as it is, yet the item is
        // still marked loaded, so the lookup is not retried.
        if (auto* context = storeContext(); context && persistentId() != 0)
            imageData_ = context->loadImageData(persistentId());
        imageLoaded_ = true;
    }
    return imageData_;
}

void ClipboardItem::setImageData(const std::optional<QByteArray>& bytes) {
    // Comparing through imageData() loads the stored bytes first, so setting the bytes already
    // stored does nothing.
    if (imageData() == bytes)
        return;
    imageData_ = bytes;
    imageDirty_ = true;
    // This setter does not use assignStored, so it reports the stored change itself.
    storedPropertyChanged();
    emit imageDataChanged();
}

void ClipboardItem::setFilePaths(const QList<QByteArray>& paths) {
    if (assignStored(filePaths_, paths, &ClipboardItem::filePathsChanged))
        emit previewChanged();
}

QStringList ClipboardItem::displayFilePaths() const {
    QStringList out;
    out.reserve(filePaths_.size());
    // QFile::decodeName turns the file system's bytes into text for display only; filePaths_ keeps
    // the raw bytes.
    for (const QByteArray& path : filePaths_)
        out.append(QFile::decodeName(path));
    return out;
}

void ClipboardItem::setCreatedAt(const QDateTime& time) {
    // Compared at the stored precision, so a save never changes what was read.
    const QDateTime stored = fromStored(toStored(time));
    assignStored(createdAt_, stored, &ClipboardItem::createdAtChanged);
}

void ClipboardItem::setIsPinned(bool pinned) {
    assignStored(isPinned_, pinned, &ClipboardItem::isPinnedChanged);
}

void ClipboardItem::setSourceBundleID(const std::optional<QString>& id) {
    assignStored(sourceBundleID_, id, &ClipboardItem::sourceBundleIDChanged);
}

void ClipboardItem::setSourceAppName(const std::optional<QString>& name) {
    assignStored(sourceAppName_, name, &ClipboardItem::sourceAppNameChanged);
}

QString ClipboardItem::preview() const {
    switch (kind()) {
    case Kind::Image:
        return QStringLiteral("Image");
    case Kind::File:
        // File items ignore text_; their preview comes from the raw paths alone.
        return fileNamesPreview(filePaths_);
    case Kind::Text:
        break;
    }
    // An item without text previews as an empty string.
    return textPreview(text_.value_or(QString()));
}

} // namespace kelo::store
