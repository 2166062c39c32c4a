#pragma once

#include "platform/Applications.h"
#include "platform/Clipboard.h"
#include "platform/Scheduler.h"
#include "platform/Settings.h"
#include "store/ClipboardItem.h"
#include "store/StoreContext.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <vector>

namespace kelo::clipboard {

struct ClipboardCapture;

// The clipboard history: reads each change of the clipboard as it is announced,
// records it as one ClipboardItem (a file list, an image or a text, with the app
// it came from), folds a repeat of the newest entry into it, trims the unpinned
// entries to the limit, and keeps the list the history panel shows. The reading
// itself runs off the main thread (Clipboard::readContent); everything else here
// is main thread only.
class ClipboardService final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Kelo makes the one service")
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(
        int selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(bool focusSearch READ focusSearch WRITE setFocusSearch NOTIFY focusSearchChanged)
    Q_PROPERTY(bool recordingEnabled READ isEnabled NOTIFY recordingEnabledChanged)
public:
    using Item = store::ClipboardItem;

    ClipboardService(platform::Clipboard& clipboard, platform::Applications& apps,
                     platform::Scheduler& scheduler, Settings& settings,
                     store::StoreContext& context, QObject* parent = nullptr);
    ~ClipboardService() override;

    // The instance made on first use, kept until exit. It reaches the current
    // platform, the shared settings and the shared store at every use.
    static ClipboardService& shared();

    static inline const QString kEnabledKey = QStringLiteral("clipboardEnabled");
    static inline const QString kLimitKey = QStringLiteral("clipboardLimit");
    static constexpr int kDefaultLimit = 200;
    // Rows the panel shows and navigates.
    static constexpr int kVisibleLimit = 60;
    // How often the copies of a burst are saved: a copy after a quiet spell at once,
    // the ones that follow together at most this often.
    static constexpr platform::Millis kSaveInterval{500};
    // How many reads may start back to back, and how often one may start once they
    // are spent: copies fewer than 20 a second, and bursts of up to 50 faster ones,
    // are each read at once; a longer flood has its newest copy read every 50 ms.
    static constexpr int kBurstReads = 50;
    static constexpr platform::Millis kFloodReadInterval{50};

    // Starts following the clipboard unless it does already: from now on every
    // change is read as soon as it is announced. Nothing runs while nothing is
    // copied.
    void startPolling();
    bool isPolling() const { return polling_; }

    // Looks at the clipboard once: reads the newest change, unless a read runs,
    // in which case the newest change is read once that read is done (a flood of
    // copies costs one read at a time, never a queue of them), or the reads of a
    // flood are spent, in which case the newest change is read when the next one
    // is due. What is read is recorded when its read is done.
    void poll();
    bool isReading() const { return reading_; }
    // A read waits for the next read of a flood to be due.
    bool isWaitingToRead() const { return readTimer_ && readTimer_->isActive(); }
    // Replaces items() from the store.
    void reload();

    // Pinned entries first, then the others; newest first within each.
    const QList<Item*>& items() const { return items_; }
    // The entries matching searchText, in items() order.
    QList<Item*> filteredItems() const;
    // The first kVisibleLimit of filteredItems().
    QList<Item*> visibleItems() const;

    // Writes the entry to the clipboard; the write is not recorded as a change.
    Q_INVOKABLE void copyToPasteboard(QObject* item);
    Q_INVOKABLE void togglePin(QObject* item);
    Q_INVOKABLE void deleteItem(QObject* item);
    // Deletes every unpinned entry in the store and keeps the pinned ones. False
    // when the delete or its save failed; a failed save is retried, like any
    // other change, by the store's next save.
    Q_INVOKABLE bool clearHistory();

    QString searchText() const { return searchText_; }
    void setSearchText(const QString& text);
    int selectedIndex() const { return selectedIndex_; }
    void setSelectedIndex(int index);
    bool focusSearch() const { return focusSearch_; }
    void setFocusSearch(bool focus);

    // clipboardEnabled: missing or not a flag means on.
    bool isEnabled() const;
    // clipboardLimit: below 1, or missing, means kDefaultLimit; else within 50...1000.
    int limit() const;

signals:
    void itemsChanged();
    void searchTextChanged();
    void selectedIndexChanged();
    void focusSearchChanged();
    void recordingEnabledChanged();
    void historyCleared(bool ok);

private:
    void setItems(QList<Item*> items);
    Item* newest() const;
    static bool isDuplicate(const Item& a, const Item& b);
    // Deletes the unpinned entries of `all` (newest first) beyond the limit, never
    // `keep`, and answers them.
    QList<Item*> trimToLimit(const Item* keep, const QList<Item*>& all);
    // Moves `item` to where it belongs in `items`, which is in the order of items().
    static void place(QList<Item*>& items, Item* item);
    void saveRecorded();
    void saveNow();
    void saveBeforeCheckpoints();
    void noteSource();
    void clipboardChanged();
    // Takes one of the reads a flood may start now; false when none is left.
    bool takeRead();
    void startRead();
    void readDone(quint64 count, bool oneOwner, std::optional<ClipboardCapture> capture);
    void record(quint64 count, const ClipboardCapture& capture);
    std::optional<platform::RunningApp> sourceOfChange(quint64 count);
    void saveAndReload();

    ClipboardService();
    platform::Clipboard& clipboard() const;
    platform::Applications& apps() const;
    platform::Scheduler& scheduler() const;
    Settings& settings() const;
    store::StoreContext& context() const;
    // Follows the changes of the clipboard in use (once per clipboard).
    void watch();

    // Null: the current platform's, the shared settings, the shared store.
    platform::Clipboard* clipboard_ = nullptr;
    platform::Applications* apps_ = nullptr;
    platform::Scheduler* scheduler_ = nullptr;
    Settings* settings_ = nullptr;
    store::StoreContext* context_ = nullptr;
    QPointer<platform::Clipboard> watched_;

    QList<Item*> items_;
    QString searchText_;
    int selectedIndex_ = 0;
    bool focusSearch_ = false;
    bool polling_ = false;
    bool reading_ = false;
    bool readAgain_ = false; // a change came while the read ran
    bool writing_ = false;   // copyToPasteboard is writing
    quint64 lastChangeCount_ = 0;
    // When recorded copies were last saved, and the timer that saves the ones
    // recorded since.
    std::optional<std::chrono::steady_clock::time_point> lastSave_;
    std::unique_ptr<platform::Timer> saveTimer_;
    // The reads that may start now, when they were last counted, and the timer
    // of a read that waits for the next one.
    int readsLeft_ = kBurstReads;
    std::optional<std::chrono::steady_clock::time_point> readsCounted_;
    std::unique_ptr<platform::Timer> readTimer_;
    // The app in front when the clipboard last changed, and at which count.
    std::optional<platform::RunningApp> sourceApp_;
    std::optional<quint64> sourceCount_;
    // What the search compares, lowercased once per entry: a preview is cut by
    // grapheme clusters, too slow to redo for 10,000 entries on every keystroke
    // (12 ms a keystroke then, 3 ms with the keys kept).
    struct SearchKey {
        QString preview, appName;
    };
    const SearchKey& searchKey(const Item& item) const;
    mutable QHash<qint64, SearchKey> searchKeys_;
    // The query as the search compares it: trimmed of spaces and tabs, lowercased.
    QString comparedQuery() const;
    // The first matches of the last few queries, kept while the entries stay the
    // same. Typing mostly lengthens a query, and what matches a query also matches
    // every part of it, so a keystroke looks only at the matches of the query it
    // grew from and, past where that one stopped, at as many entries as make up the
    // rows; BackSpace finds the shorter query here again.
    struct FirstMatches {
        QString query;
        QList<qsizetype> rows; // positions in items_, at most kVisibleLimit
        qsizetype scanned = 0; // rows holds every match in items_[0, scanned)
    };
    const FirstMatches& firstMatches() const;
    mutable std::vector<FirstMatches> recentMatches_; // the newest last
};

} // namespace kelo::clipboard
