#include "clipboard/ClipboardHistoryModel.h"

#include "clipboard/RelativeTime.h"
#include "store/StoreClock.h"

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
    beginResetModel();
    rows_ = service_.visibleItems();
    now_ = store::storeNow();
    endResetModel();
    if (count() != before)
        emit countChanged();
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
