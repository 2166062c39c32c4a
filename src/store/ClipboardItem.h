#pragma once

#include "store/StoreObject.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelo::store {

// One captured clipboard content. File paths are kept as the raw bytes the file
// system uses, so names that are not valid UTF-8 come back unchanged; the image
// bytes are read from the store only when asked for.
class ClipboardItem : public StoreObject {
    Q_OBJECT
    Q_PROPERTY(QString kindRaw READ kindRaw WRITE setKindRaw NOTIFY kindRawChanged)
    Q_PROPERTY(QString text READ textOrEmpty NOTIFY textChanged)
    Q_PROPERTY(bool hasText READ hasText NOTIFY textChanged)
    Q_PROPERTY(QStringList filePaths READ displayFilePaths NOTIFY filePathsChanged)
    Q_PROPERTY(QDateTime createdAt READ createdAt WRITE setCreatedAt NOTIFY createdAtChanged)
    Q_PROPERTY(bool isPinned READ isPinned WRITE setIsPinned NOTIFY isPinnedChanged)
    Q_PROPERTY(QString sourceBundleID READ sourceBundleIDOrEmpty NOTIFY sourceBundleIDChanged)
    Q_PROPERTY(QString sourceAppName READ sourceAppNameOrEmpty NOTIFY sourceAppNameChanged)
    Q_PROPERTY(QString preview READ preview NOTIFY previewChanged)
public:
    enum class Kind { Text, Image, File };
    static QString rawValue(Kind kind);

    // Every property at its default; createdAt is now.
    ClipboardItem();
    ClipboardItem(Kind kind, std::optional<QString> text, std::optional<QByteArray> imageData,
                  QList<QByteArray> filePaths, std::optional<QString> sourceBundleID,
                  std::optional<QString> sourceAppName);

    QString kindRaw() const { return kindRaw_; }
    void setKindRaw(const QString& raw);
    // "image" and "file" read as their kind; any other raw value reads as text.
    Kind kind() const;

    const std::optional<QString>& text() const { return text_; }
    void setText(const std::optional<QString>& text);

    // Reads the bytes from the store on first use.
    const std::optional<QByteArray>& imageData() const;
    void setImageData(const std::optional<QByteArray>& bytes);

    const QList<QByteArray>& filePaths() const { return filePaths_; }
    void setFilePaths(const QList<QByteArray>& paths);
    // The paths decoded for display (invalid bytes shown as replacement characters).
    QStringList displayFilePaths() const;

    QDateTime createdAt() const { return createdAt_; }
    void setCreatedAt(const QDateTime& time);

    bool isPinned() const { return isPinned_; }
    void setIsPinned(bool pinned);

    const std::optional<QString>& sourceBundleID() const { return sourceBundleID_; }
    void setSourceBundleID(const std::optional<QString>& id);
    const std::optional<QString>& sourceAppName() const { return sourceAppName_; }
    void setSourceAppName(const std::optional<QString>& name);

    // The trimmed text cut to 120 user-perceived characters plus "…", "Image",
    // or the file names joined with ", ".
    QString preview() const;

signals:
    void kindRawChanged();
    void textChanged();
    void imageDataChanged();
    void filePathsChanged();
    void createdAtChanged();
    void isPinnedChanged();
    void sourceBundleIDChanged();
    void sourceAppNameChanged();
    void previewChanged();

private:
    friend class StoreContext;
    friend struct ClipboardItemRows;
    QString textOrEmpty() const { return text_.value_or(QString()); }
    bool hasText() const { return text_.has_value(); }
    QString sourceBundleIDOrEmpty() const { return sourceBundleID_.value_or(QString()); }
    QString sourceAppNameOrEmpty() const { return sourceAppName_.value_or(QString()); }

    QString kindRaw_ = QStringLiteral("text");
    std::optional<QString> text_;
    mutable std::optional<QByteArray> imageData_;
    mutable bool imageLoaded_ = true;
    bool imageDirty_ = false;
    QList<QByteArray> filePaths_;
    QDateTime createdAt_;
    bool isPinned_ = false;
    std::optional<QString> sourceBundleID_;
    std::optional<QString> sourceAppName_;
};

} // namespace kelo::store
