#pragma once

#include "clipboard/ClipboardService.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace kelo::clipboard {

// The rows the history panel shows: the first 60 matches of the search, each
// with its entry and the texts drawn for it. Rebuilt when the entries or the
// search change (only the rows that come or go); moves the selection back to the first row whenever
// the search text changes.
class ClipboardHistoryModel final : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Kelo makes the history's rows")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        ItemRole = Qt::UserRole + 1, // the ClipboardItem
        KindRole,                    // "text", "image" or "file"
        PreviewRole,                 // the preview, "—" when empty
        SubtitleTimeRole,            // "5 minutes ago"
        ThumbnailRole,               // "image://clipboard/<id>" for an image entry, else ""
    };

    explicit ClipboardHistoryModel(ClipboardService& service, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(rows_.size()); }
    store::ClipboardItem* itemAt(int row) const;
    // Builds the rows again (the relative times move on between showings).
    void refresh();
    // Whether a change of the entries rebuilds the rows at once (the default). The
    // panel turns it off while hidden: every rebuild makes the view build its rows
    // again, which a flood of copies would pay for thousands of times unseen. Turned
    // on again, it rebuilds what it missed.
    void setFollowing(bool following);

signals:
    void countChanged();

private:
    // Turns rows_ into `next` by removing and inserting rows; false when that
    // would not keep the rows' order, and nothing was changed.
    bool update(const QList<store::ClipboardItem*>& next, const QDateTime& now);

    ClipboardService& service_;
    QList<store::ClipboardItem*> rows_;
    QList<qint64> rowIds_; // the rows' entries' identifiers
    QDateTime now_;
    bool following_ = true;
    bool stale_ = false; // entries changed while not following
};

} // namespace kelo::clipboard
