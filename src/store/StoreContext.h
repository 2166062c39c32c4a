#pragma once

#include "store/AppUsageEvent.h"
#include "store/ClipboardItem.h"
#include "store/StoreClock.h"
#include "store/Workspace.h"
#include "store/WorkspaceWindow.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>

struct sqlite3;

namespace kelo::store {

// The one context through which the program reads and changes its stored objects,
// on the main thread. Changes are written to the file at once inside an open
// transaction, so fetches see them, and become durable only with save(). If a
// save fails the objects keep their new values and the next save writes them
// again. A change the store refuses for itself (a constraint, a value too big)
// is dropped rather than kept, so it never holds back the others: the next save
// commits everything else and reports the drop as its failure. The context owns
// every object inserted into it or fetched from it.
class StoreContext final : public QObject {
    Q_OBJECT
public:
    // Takes the connection; closing it rolls back what was not saved.
    StoreContext(sqlite3* db, WallClock clock, QObject* parent = nullptr);
    ~StoreContext() override;

    ClipboardItem* insert(std::unique_ptr<ClipboardItem> item);
    // The workspace's windows are inserted with it.
    Workspace* insert(std::unique_ptr<Workspace> workspace);
    AppUsageEvent* insert(std::unique_ptr<AppUsageEvent> event);
    // Deletes the object's record; a workspace takes its windows with it. The
    // object stays readable until the save that makes the delete durable.
    void remove(StoreObject* object);
    // Deletes every clipboard item that is not pinned, in one statement over the
    // whole table (not over a list that may be stale), and answers how many went;
    // none when the delete failed (nothing is then deleted).
    std::optional<int> removeUnpinnedClipboardItems();

    // Makes every change since the last save durable. On failure emits saveFailed
    // and keeps the changes for the next save; a change that was dropped since the
    // last save also makes it answer false, after the others are committed.
    bool save();
    bool hasChanges() const;

    // Moves every saved change from the write-ahead log into the store file, so
    // that the file alone holds them (a backup may copy only it). Changes not yet
    // saved are rolled back first and kept for the next save. False, logged once,
    // when the log could not be emptied.
    bool checkpoint();

    // Fetches; a failed fetch gives an empty list. Newest-first orders break ties
    // by identifier, newest identifier first; oldest-first ones the other way.
    QList<ClipboardItem*> fetchClipboardItems();
    QList<Workspace*> fetchWorkspaces();
    QList<AppUsageEvent*> fetchUsageEventsSince(const QDateTime& start);
    QList<AppUsageEvent*> fetchUsageEventsBefore(const QDateTime& cutoff);
    // Events at or after the start of the current local day, oldest first.
    QList<AppUsageEvent*> fetchTodaysUsageEvents();
    // Events strictly older than 14 days before now, in store order.
    QList<AppUsageEvent*> fetchUsageEventsToPrune();

    QDateTime now() const { return clock_(); }

    // Whether another connection (the Kelo of another display with the same home)
    // committed a change to the store since the last call (or since the context
    // was made). What this context has loaded may then be out of date: a fetch
    // brings it up to date.
    bool changedElsewhere();

    // Test seam: called at each commit; answering false makes the commit fail the
    // way a full disk would.
    void setCommitGate(std::function<bool()> gate);

signals:
    void saveFailed(const QString& reason);
    // At the start of checkpoint(), before what is not saved is rolled back: the
    // last moment for a change that waits to be saved with others to be saved.
    void aboutToCheckpoint();

private:
    friend class StoreObject;
    friend class ClipboardItem;
    friend class Workspace;

    void objectChanged(StoreObject* object);
    std::optional<QByteArray> loadImageData(qint64 itemId);
    QList<WorkspaceWindow*> loadWindows(Workspace* workspace);
    void insertWindowOf(Workspace* workspace, WorkspaceWindow* window);

    void adopt(StoreObject* object);
    bool ensureTransaction();
    bool inTransaction() const;
    bool replay();
    void committed();
    // Writes the object's rows inside the open transaction, or queues a replay.
    void write(StoreObject* object);
    // Writes the object's rows as one unit: when any of them fails none is left
    // behind. A change the store refuses for its own values is dropped (writing
    // it again would fail the same way); false, with failure_ set, only when the
    // store itself failed (a full disk, a lost lock) and the change is kept.
    bool writeChange(StoreObject* object);
    void drop(StoreObject* object, const QString& reason);
    void writeFailed();
    void logOnce(const QString& message);

    // Row writers (StoreRows.cpp): insert when the object has no identifier yet,
    // else update, else re-insert under the same identifier.
    bool writeRow(StoreObject* object);
    bool writeItem(ClipboardItem* item);
    bool writeWorkspace(Workspace* workspace);
    bool writeWindow(WorkspaceWindow* window);
    bool writeEvent(AppUsageEvent* event);
    bool writeImage(ClipboardItem* item);
    bool deleteRow(const char* table, qint64 id);
    // Whether a row holds the object's identifier in its table.
    bool rowTaken(StoreObject* object);
    void assignId(StoreObject* object, qint64 id);
    void forgetId(StoreObject* object);

    // Row readers (StoreFetch.cpp).
    QList<AppUsageEvent*> fetchEvents(const char* sql, const QDateTime* bound);
    // Whether the object holds changes of this context that are not committed:
    // its row then says what this context wrote, not what another one did.
    bool holdsOwnChanges(StoreObject* object) const;
    // The row of a loaded object went: another connection deleted it.
    void forgetDeletedElsewhere(StoreObject* object);
    // After a fetch of a whole table: the loaded objects whose committed rows
    // it did not see.
    template <class T>
    void forgetRowsDeletedElsewhere(const QHash<qint64, T*>& loaded, const QSet<qint64>& seen) {
        QList<T*> gone;
        for (auto it = loaded.begin(); it != loaded.end(); ++it)
            if (it.value()->stored_ && !seen.contains(it.key()) && !holdsOwnChanges(it.value()))
                gone.append(it.value());
        for (T* object : gone)
            forgetDeletedElsewhere(object);
    }

    sqlite3* db_;
    WallClock clock_;
    std::function<bool()> commitGate_;
    bool needsReplay_ = false;
    // Objects written since the last successful commit, and the rows deleted.
    QSet<StoreObject*> touched_;
    QList<std::pair<const char*, qint64>> deletedRows_;
    QList<StoreObject*> deletedObjects_;
    // Why changes were dropped since the last save; reported by the next save.
    QStringList dropped_;
    // A row writer that refuses an object before any SQL says why here.
    QString refusal_;
    // Why the last write of the whole store failed.
    QString failure_;
    // Objects whose rows a write found deleted by another connection.
    QList<StoreObject*> vanished_;
    std::optional<qint64> dataVersion_;
    QHash<qint64, ClipboardItem*> items_;
    QHash<qint64, Workspace*> workspaces_;
    QHash<qint64, WorkspaceWindow*> windows_;
    QHash<qint64, AppUsageEvent*> events_;
    QSet<QString> logged_;
};

} // namespace kelo::store
