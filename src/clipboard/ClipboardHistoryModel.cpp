#include "clipboard/ClipboardHistoryModel.h"

#include "clipboard/RelativeTime.h"
#include "store/StoreClock.h"

#include <QSet>

namespace kelo::clipboard {

ClipboardHistoryModel::ClipboardHistoryModel(ClipboardService& service, QObject* parent)
    : QAbstractListModel(parent), service_(service) {
    connect(&service_, &ClipboardService::itemsChanged, this, [this] {
        if (following_)
            refresh();
        else
            stale_ = true;
    });
    connect(&service_, &ClipboardService::searchTextChanged, this, [this] {
        service_.setSelectedIndex(0);
        refresh();
    });
    refresh();
}

void ClipboardHistoryModel::setFollowing(bool following) {
    following_ = following;
    if (following_ && stale_)
        refresh();
}

void ClipboardHistoryModel::refresh() {
    stale_ = false;
    const int before = count();
    QList<store::ClipboardItem*> next = service_.visibleItems();
    const QDateTime now = store::storeNow();
    if (!update(next, now)) {
        beginResetModel();
        rows_ = std::move(next);
        rowIds_.clear();
        for (auto* item : std::as_const(rows_))
            rowIds_.append(item->persistentId());
        now_ = now;
        endResetModel();
    }
    if (count() != before)
        emit countChanged();
}

bool ClipboardHistoryModel::update(const QList<store::ClipboardItem*>& next, const QDateTime& now) {
    // The rows the old and the new list share keep their delegates: a keystroke
    // removes the rows that no longer match and inserts the new matches, and the
    // view builds only those. Both lists are matches of one list in its order, so
    // the shared rows come in the same order in both; when they do not (the
    // entries were reordered) the rows are built again. Rows are known by their
    // entry's identifier, never reused, as an entry deleted since may have left
    // its address to a new one.
    QList<qint64> nextIds;
    nextIds.reserve(next.size());
    for (auto* item : next) {
        if (item->persistentId() == 0)
            return false;
        nextIds.append(item->persistentId());
    }
    const QSet<qint64> wanted(nextIds.begin(), nextIds.end());
    QSet<qint64> kept;
    QList<qint64> shared;
    for (qint64 id : std::as_const(rowIds_))
        if (wanted.contains(id)) {
            kept.insert(id);
            shared.append(id);
        }
    if (shared.isEmpty() && !rows_.isEmpty() && !next.isEmpty())
        return false; // nothing stays: one reset is cheaper than two changes
    qsizetype s = 0;
    for (qsizetype i = 0; i < next.size(); ++i)
        if (kept.contains(nextIds[i])) {
            if (shared[s] != nextIds[i])
                return false;
            ++s;
        }
    for (qsizetype i = 0; i < rows_.size(); ++i)
        if (kept.contains(rowIds_[i]) && !next.contains(rows_[i]))
            return false; // the same entry loaded again as another object

    // Removals, from the end so that the positions before them hold.
    for (qsizetype end = rows_.size(); end > 0;) {
        if (kept.contains(rowIds_[end - 1])) {
            --end;
            continue;
        }
        qsizetype first = end - 1;
        while (first > 0 && !kept.contains(rowIds_[first - 1]))
            --first;
        beginRemoveRows({}, int(first), int(end - 1));
        rows_.remove(first, end - first);
        rowIds_.remove(first, end - first);
        endRemoveRows();
        end = first;
    }
    // Insertions, from the front: rows_ then grows into `next`.
    for (qsizetype i = 0; i < next.size();) {
        if (kept.contains(nextIds[i])) {
            ++i;
            continue;
        }
        qsizetype last = i;
        while (last + 1 < next.size() && !kept.contains(nextIds[last + 1]))
            ++last;
        beginInsertRows({}, int(i), int(last));
        for (qsizetype k = i; k <= last; ++k) {
            rows_.insert(k, next[k]);
            rowIds_.insert(k, nextIds[k]);
        }
        endInsertRows();
        i = last + 1;
    }

    // The relative times of the rows that stayed move on with the clock.
    const QDateTime then = now_;
    now_ = now;
    for (qsizetype i = 0; i < rows_.size(); ++i)
        if (kept.contains(rowIds_[i]) &&
            relativeTime(rows_[i]->createdAt(), then) != relativeTime(rows_[i]->createdAt(), now))
            emit dataChanged(index(int(i)), index(int(i)), {SubtitleTimeRole});
    return true;
}

int ClipboardHistoryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

store::ClipboardItem* ClipboardHistoryModel::itemAt(int row) const {
    return row >= 0 && row < rows_.size() ? rows_[row] : nullptr;
}

QVariant ClipboardHistoryModel::data(const QModelIndex& index, int role) const {
    store::ClipboardItem* item = itemAt(index.row());
    if (!item)
        return {};
    switch (role) {
    case ItemRole:
        return QVariant::fromValue(static_cast<QObject*>(item));
    case KindRole:
        return item->kindRaw();
    case PreviewRole: {
        const QString preview = item->preview();
        return preview.isEmpty() ? QStringLiteral("—") : preview;
    }
    case SubtitleTimeRole:
        return relativeTime(item->createdAt(), now_);
    case ThumbnailRole:
        if (item->kind() != store::ClipboardItem::Kind::Image)
            return QString();
        return QStringLiteral("image://clipboard/%1").arg(item->persistentId());
    default:
        return {};
    }
}

QHash<int, QByteArray> ClipboardHistoryModel::roleNames() const {
    return {{ItemRole, "item"},
            {KindRole, "kind"},
            {PreviewRole, "previewText"},
            {SubtitleTimeRole, "timeText"},
            {ThumbnailRole, "thumbnail"}};
}

} // namespace kelo::clipboard
