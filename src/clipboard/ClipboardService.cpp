#include "clipboard/ClipboardService.h"

#include "platform/SettingKeys.h"

#include "clipboard/ClipboardCapture.h"
#include "clipboard/ClipboardLog.h"
#include "clipboard/ClipboardLogText.h"
#include "platform/Platform.h"
#include "store/Persistence.h"
#include "store/StoreClock.h"
#include "ui/FuzzyScore.h"

#include <QPointer>

#include <algorithm>

namespace kelo::clipboard {

using Kind = store::ClipboardItem::Kind;

ClipboardService::ClipboardService(platform::Clipboard& clipboard, platform::Applications& apps,
                                   platform::Scheduler& scheduler, Settings& settings,
                                   store::StoreContext& context, QObject* parent)
    : QObject(parent), clipboard_(&clipboard), apps_(&apps), scheduler_(&scheduler),
      settings_(&settings), context_(&context), lastChangeCount_(clipboard.changeCount()) {
    watch();
    saveBeforeCheckpoints();
    reload();
}

ClipboardService::ClipboardService() : lastChangeCount_(clipboard().changeCount()) {
    watch();
    saveBeforeCheckpoints();
    reload();
}

void ClipboardService::saveBeforeCheckpoints() {
    // The store is checkpointed at every end of Kelo, which rolls back what is not
    // saved: the copies of a burst that wait to be saved together are saved first.
    connect(&context(), &store::StoreContext::aboutToCheckpoint, this, [this] {
        if (saveTimer_ && saveTimer_->isActive()) {
            saveTimer_.reset();
            saveNow();
        }
    });
}

ClipboardService::~ClipboardService() = default;

ClipboardService& ClipboardService::shared() {
    static auto* instance = new ClipboardService();
    return *instance;
}

platform::Clipboard& ClipboardService::clipboard() const {
    return clipboard_ ? *clipboard_ : platform::Platform::current().clipboard();
}

platform::Applications& ClipboardService::apps() const {
    return apps_ ? *apps_ : platform::Platform::current().applications();
}

platform::Scheduler& ClipboardService::scheduler() const {
    return scheduler_ ? *scheduler_ : platform::Platform::current().scheduler();
}

Settings& ClipboardService::settings() const {
    return settings_ ? *settings_ : Settings::shared();
}

store::StoreContext& ClipboardService::context() const {
    return context_ ? *context_ : store::Persistence::shared().context();
}

void ClipboardService::watch() {
    platform::Clipboard& board = clipboard();
    if (watched_ == &board)
        return;
    if (watched_)
        disconnect(watched_, nullptr, this, nullptr);
    // A read of another clipboard answers about that one.
    reading_ = readAgain_ = false;
    watched_ = &board;
    connect(&board, &platform::Clipboard::changed, this, &ClipboardService::clipboardChanged);
    Settings& s = settings();
    disconnect(&s, &Settings::changed, this, nullptr);
    connect(&s, &Settings::changed, this, [this](const QString& key) {
        if (key == kEnabledKey)
            emit recordingEnabledChanged();
    });
}

void ClipboardService::startPolling() {
    if (polling_ && watched_ == &clipboard())
        return;
    // The change count moves only with the clipboard's change signal (XFixes tells
    // of every new owner), so reading at the signal misses nothing that a timer
    // would see, loses no copy that a timer's period would fold into the next,
    // and sleeps while nothing is copied.
    polling_ = true;
    watch();
    if (clipboard().changeCount() != lastChangeCount_)
        poll();
}

void ClipboardService::clipboardChanged() {
    if (writing_)
        return;
    // While following, the app in front is noted when the change's read starts:
    // at once for a copy read as it comes, and only once per read in a flood,
    // where looking it up at every change cost more than reading.
    if (!polling_) {
        noteSource();
        return;
    }
    poll();
}

bool ClipboardService::isEnabled() const {
    return readFlag(settings(), settingkeys::clipboardEnabled);
}

int ClipboardService::limit() const {
    // Below 1 (or no number) the default; else kept within 50...1000, the range
    // the settings window offers, so a hand-edited file cannot empty the history.
    return int(readInteger(settings(), settingkeys::clipboardLimit));
}

void ClipboardService::noteSource() {
    // The app in front now is the one the copy came from; by the end of the read
    // the user may have moved on.
    sourceApp_ = apps().frontmostApp();
    sourceCount_ = clipboard().changeCount();
}

std::optional<platform::RunningApp> ClipboardService::sourceOfChange(quint64 count) {
    if (sourceCount_ == count)
        return sourceApp_;
    return apps().frontmostApp();
}

void ClipboardService::poll() {
    if (reading_) {
        readAgain_ = true;
        return;
    }
    if (isWaitingToRead() || clipboard().changeCount() == lastChangeCount_)
        return;
    if (!takeRead()) {
        // The newest change then is read when the timer fires.
        const auto due = *readsCounted_ + kFloodReadInterval - scheduler().now();
        readTimer_ = scheduler().singleShot(
            std::max(platform::Millis(1), std::chrono::ceil<platform::Millis>(due)), [this] {
                readTimer_.reset();
                poll();
            });
        return;
    }
    startRead();
}

bool ClipboardService::takeRead() {
    // A bucket of reads: kBurstReads at most, one more every kFloodReadInterval.
    const auto now = scheduler().now();
    if (!readsCounted_)
        readsCounted_ = now;
    const auto earned = (now - *readsCounted_) / kFloodReadInterval;
    if (earned > 0) {
        readsLeft_ = int(std::min<std::int64_t>(kBurstReads, readsLeft_ + earned));
        *readsCounted_ += earned * kFloodReadInterval;
    }
    if (readsLeft_ == kBurstReads)
        readsCounted_ = now; // full: what passes now earns nothing
    if (readsLeft_ == 0)
        return false;
    --readsLeft_;
    return true;
}

void ClipboardService::startRead() {
    const quint64 count = clipboard().changeCount();
    if (count == lastChangeCount_)
        return;
    // Consumed from here on, whatever follows decides.
    lastChangeCount_ = count;
    if (!isEnabled())
        return;
    if (sourceCount_ != count)
        noteSource();
    reading_ = true;
    // Filled on the clipboard's reading thread, read here once the read is done.
    auto capture = std::make_shared<std::optional<ClipboardCapture>>();
    QPointer<ClipboardService> self(this);
    platform::Clipboard* board = &clipboard();
    board->readContent(
        [capture](platform::ClipboardSource& source) { *capture = captureClipboard(source); },
        [self, board, capture, count](bool oneOwner) {
            if (self && self->watched_ == board)
                self->readDone(count, oneOwner, std::move(*capture));
        });
}

void ClipboardService::readDone(quint64 count, bool oneOwner,
                                std::optional<ClipboardCapture> capture) {
    reading_ = false;
    if (!oneOwner)
        qCDebug(lcClipboard) << "the clipboard changed owner during the read; that read is dropped";
    // Kelo's own write since the read began replaced what was read.
    else if (capture && count == lastChangeCount_)
        record(count, *capture);
    if (readAgain_) {
        readAgain_ = false;
        poll();
    }
}

void ClipboardService::record(quint64 count, const ClipboardCapture& capture) {
    std::optional<QString> bundleId, appName;
    if (auto app = sourceOfChange(count)) {
        if (!app->bundleId.isEmpty())
            bundleId = app->bundleId;
        if (!app->name.isEmpty())
            appName = app->name;
    }
    auto item = std::make_unique<Item>(capture.kind, capture.text, capture.png, capture.filePaths,
                                       bundleId, appName);
    // A Kelo on another display with the same home shares the store: when it has
    // recorded, folded or trimmed since, the fold and the trim below act on what
    // the store holds now.
    if (context().changedElsewhere())
        reload();
    if (Item* last = newest(); last && isDuplicate(*last, *item)) {
        last->setCreatedAt(context().now());
        qCDebug(lcClipboard).noquote() << "folded a repeat of" << last->kindRaw();
        saveRecorded();
        QList<Item*> all = items_;
        place(all, last);
        setItems(std::move(all));
        return;
    }
    Item* inserted = context().insert(std::move(item));
    // Never the content: the history may hold secrets.
    qCDebug(lcClipboard).noquote() << logtext::kRecorded << inserted->kindRaw() << "from"
                                   << inserted->sourceAppName().value_or(QStringLiteral("no app"));
    if (inserted->persistentId() == 0) {
        // The store did not take the row (yet): what it holds decides.
        trimToLimit(inserted, context().fetchClipboardItems());
        saveRecorded();
        reload();
        return;
    }
    // The list is every entry of the store (each change of them goes through here,
    // and another Kelo's were reloaded above), so trimming it and placing the new entry spares two
    // fetches of the whole history for every copy.
    QList<Item*> all = items_;
    place(all, inserted);
    for (Item* gone : trimToLimit(inserted, all)) {
        all.removeOne(gone);
        searchKeys_.remove(gone->persistentId());
    }
    saveRecorded();
    setItems(std::move(all));
}

void ClipboardService::saveRecorded() {
    // A copy after a quiet spell is saved at once. The copies of a burst that
    // follow within kSaveInterval are saved together at its end, one commit for
    // them all: waiting for the disk at every copy of a flood was most of its cost.
    // They are in the store's open transaction meanwhile (fetches see them, and the
    // store commits them before its checkpoint at quit); a crash of Kelo or a power
    // loss can cost the last interval's copies, never the store.
    if (saveTimer_ && saveTimer_->isActive())
        return;
    const auto now = scheduler().now();
    if (!lastSave_ || now - *lastSave_ >= kSaveInterval) {
        saveNow();
        return;
    }
    saveTimer_ = scheduler().singleShot(
        std::chrono::ceil<platform::Millis>(*lastSave_ + kSaveInterval - now),
        [this] { saveNow(); });
}

void ClipboardService::saveNow() {
    lastSave_ = scheduler().now();
    context().save(); // a failure keeps the changes for the next save
}

void ClipboardService::place(QList<Item*>& items, Item* item) {
    // Where a fetch newest first puts it, pinned entries ahead: identifiers break
    // ties between equal dates, newest first. The list is in that order already.
    items.removeOne(item);
    const qint64 at = store::toStored(item->createdAt());
    qsizetype i = 0;
    while (i < items.size()) {
        const Item* other = items[i];
        if (other->isPinned() != item->isPinned()) {
            if (item->isPinned())
                break;
        } else {
            const qint64 otherAt = store::toStored(other->createdAt());
            if (otherAt < at || (otherAt == at && other->persistentId() < item->persistentId()))
                break;
        }
        ++i;
    }
    items.insert(i, item);
}

ClipboardService::Item* ClipboardService::newest() const {
    Item* best = nullptr;
    for (Item* item : items_)
        if (!best || item->createdAt() > best->createdAt())
            best = item;
    return best;
}

bool ClipboardService::isDuplicate(const Item& a, const Item& b) {
    if (a.kind() != b.kind())
        return false;
    switch (a.kind()) {
    case Kind::Text:
        return a.text() == b.text();
    case Kind::Image:
        return a.imageData() == b.imageData();
    case Kind::File:
        return a.filePaths() == b.filePaths();
    }
    return false;
}

QList<ClipboardService::Item*> ClipboardService::trimToLimit(const Item* keep,
                                                             const QList<Item*>& all) {
    const int max = limit();
    QList<Item*> unpinned;
    for (Item* item : all)
        if (!item->isPinned())
            unpinned.append(item);
    if (unpinned.size() <= max)
        return {};
    // The entry just recorded always stays, even when a clock stepped back
    // sorts it behind older ones.
    if (keep)
        unpinned.removeOne(const_cast<Item*>(keep));
    QList<Item*> gone = unpinned.mid(max - (keep ? 1 : 0));
    for (Item* item : gone)
        context().remove(item);
    return gone;
}

void ClipboardService::saveAndReload() {
    context().save(); // a failure keeps the changes for the next save
    reload();
}

void ClipboardService::reload() {
    QList<Item*> pinned, others;
    for (Item* item : context().fetchClipboardItems())
        (item->isPinned() ? pinned : others).append(item);
    if (searchKeys_.size() > 2 * (pinned.size() + others.size()) + 64)
        searchKeys_.clear(); // entries deleted since: let the keys be made again
    setItems(pinned + others);
}

void ClipboardService::setItems(QList<Item*> items) {
    bool same = items.size() == items_.size();
    for (qsizetype i = 0; same && i < items.size(); ++i)
        same = items[i]->persistentId() == items_[i]->persistentId();
    bool sameObjects = items.size() == items_.size();
    for (qsizetype i = 0; sameObjects && i < items.size(); ++i)
        sameObjects = items[i] == items_[i];
    items_ = std::move(items);
    if (!sameObjects)
        recentMatches_.clear(); // positions in the old list
    if (!same)
        emit itemsChanged();
}

QString ClipboardService::comparedQuery() const {
    return ui::trimmedQuery(searchText_).toLower();
}

QList<ClipboardService::Item*> ClipboardService::filteredItems() const {
    const QString query = comparedQuery();
    if (query.isEmpty())
        return items_;
    QList<Item*> out;
    for (Item* item : items_) {
        const SearchKey& key = searchKey(*item);
        if (key.preview.contains(query) || key.appName.contains(query))
            out.append(item);
    }
    return out;
}

const ClipboardService::FirstMatches& ClipboardService::firstMatches() const {
    const QString query = comparedQuery();
    for (const FirstMatches& m : recentMatches_)
        if (m.query == query)
            return m;
    // The longest earlier query this one contains: every match of this one is
    // among its matches.
    const FirstMatches* from = nullptr;
    for (const FirstMatches& m : recentMatches_)
        if ((!from || m.query.size() > from->query.size()) && query.contains(m.query))
            from = &m;
    FirstMatches found{query, {}, 0};
    auto matches = [&](qsizetype row) {
        const SearchKey& key = searchKey(*items_[row]);
        return key.preview.contains(query) || key.appName.contains(query);
    };
    if (from) {
        for (qsizetype row : from->rows) {
            if (found.rows.size() == kVisibleLimit)
                break;
            found.scanned = row + 1;
            if (matches(row))
                found.rows.append(row);
        }
        if (found.rows.size() < kVisibleLimit)
            found.scanned = from->scanned;
    }
    for (; found.rows.size() < kVisibleLimit && found.scanned < items_.size(); ++found.scanned)
        if (matches(found.scanned))
            found.rows.append(found.scanned);
    constexpr std::size_t kKept = 32;
    if (recentMatches_.size() >= kKept)
        recentMatches_.erase(recentMatches_.begin());
    recentMatches_.push_back(std::move(found));
    return recentMatches_.back();
}

const ClipboardService::SearchKey& ClipboardService::searchKey(const Item& item) const {
    // Identifiers are never reused, and an entry's text and app never change.
    auto it = searchKeys_.find(item.persistentId());
    if (it == searchKeys_.end() || item.persistentId() == 0)
        it = searchKeys_.insert(
            item.persistentId(),
            {item.preview().toLower(), item.sourceAppName().value_or(QString()).toLower()});
    return *it;
}

QList<ClipboardService::Item*> ClipboardService::visibleItems() const {
    QList<Item*> out;
    for (qsizetype row : firstMatches().rows)
        out.append(items_[row]);
    return out;
}

void ClipboardService::copyToPasteboard(QObject* object) {
    auto* item = qobject_cast<Item*>(object);
    if (!item)
        return;
    platform::ClipboardPayload payload;
    switch (item->kind()) {
    case Kind::Text:
        payload.text = item->text().value_or(QString());
        break;
    case Kind::Image:
        payload.png = item->imageData();
        break;
    case Kind::File:
        payload.filePaths = item->filePaths();
        break;
    }
    // The write's own change signal comes before the write returns: no copy to read.
    writing_ = true;
    const bool written = clipboard().write(payload);
    writing_ = false;
    if (!written)
        qCWarning(lcClipboard) << "the clipboard could not be taken";
    // Our own write is no new copy: never recorded, and the entry keeps its date.
    lastChangeCount_ = clipboard().changeCount();
}

void ClipboardService::togglePin(QObject* object) {
    auto* item = qobject_cast<Item*>(object);
    if (!item)
        return;
    item->setIsPinned(!item->isPinned());
    qCDebug(lcClipboard) << (item->isPinned() ? "pinned an entry" : "unpinned an entry");
    saveAndReload();
}

void ClipboardService::deleteItem(QObject* object) {
    auto* item = qobject_cast<Item*>(object);
    if (!item)
        return;
    context().remove(item);
    saveAndReload();
}

bool ClipboardService::clearHistory() {
    auto removed = context().removeUnpinnedClipboardItems();
    bool ok = removed.has_value() && context().save();
    if (!ok)
        qCWarning(lcClipboard) << "the clipboard history could not be cleared";
    reload();
    emit historyCleared(ok);
    return ok;
}

void ClipboardService::setSearchText(const QString& text) {
    if (text == searchText_)
        return;
    searchText_ = text;
    emit searchTextChanged();
}

void ClipboardService::setSelectedIndex(int index) {
    if (index == selectedIndex_)
        return;
    selectedIndex_ = index;
    emit selectedIndexChanged();
}

void ClipboardService::setFocusSearch(bool focus) {
    if (focus == focusSearch_)
        return;
    focusSearch_ = focus;
    emit focusSearchChanged();
}

} // namespace kelo::clipboard
