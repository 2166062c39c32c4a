#include "store/StoreContext.h"

#include "store/Sqlite.h"
#include "store/StoreLog.h"

#include <sqlite3.h>

#include <utility>

namespace kelo::store {

void StoreObject::storedPropertyChanged() {
    if (isInserted())
        context_->objectChanged(this);
}

namespace {
int commitHook(void* data) {
    auto* gate = static_cast<std::function<bool()>*>(data);
    return (*gate && !(*gate)()) ? 1 : 0;
}
} // namespace

StoreContext::StoreContext(sqlite3* db, WallClock clock, QObject* parent)
    : QObject(parent), db_(db), clock_(clock ? std::move(clock) : platformClock()) {
    sqlite3_commit_hook(db_, &commitHook, &commitGate_);
    changedElsewhere(); // what the store holds now is the start
}

StoreContext::~StoreContext() {
    sqlite3_commit_hook(db_, nullptr, nullptr);
    if (inTransaction())
        execute(db_, "ROLLBACK");
    sqlite3_close_v2(db_);
}

void StoreContext::setCommitGate(std::function<bool()> gate) {
    commitGate_ = std::move(gate);
}

bool StoreContext::inTransaction() const {
    return sqlite3_get_autocommit(db_) == 0;
}

bool StoreContext::hasChanges() const {
    return inTransaction() || needsReplay_ || !touched_.isEmpty() || !deletedRows_.isEmpty();
}

void StoreContext::adopt(StoreObject* object) {
    object->context_ = this;
    object->deleted_ = false;
    if (!object->parent())
        object->setParent(this);
    touched_.insert(object);
}

ClipboardItem* StoreContext::insert(std::unique_ptr<ClipboardItem> item) {
    ClipboardItem* raw = item.release();
    raw->setParent(this);
    adopt(raw);
    write(raw);
    return raw;
}

Workspace* StoreContext::insert(std::unique_ptr<Workspace> workspace) {
    Workspace* raw = workspace.release();
    raw->setParent(this);
    adopt(raw);
    for (WorkspaceWindow* window : raw->windows_)
        adopt(window);
    // The workspace first: its windows refer to its row.
    write(raw);
    for (WorkspaceWindow* window : raw->windows_)
        write(window);
    return raw;
}

AppUsageEvent* StoreContext::insert(std::unique_ptr<AppUsageEvent> event) {
    AppUsageEvent* raw = event.release();
    raw->setParent(this);
    adopt(raw);
    write(raw);
    return raw;
}

void StoreContext::insertWindowOf(Workspace*, WorkspaceWindow* window) {
    adopt(window);
    write(window);
}

void StoreContext::objectChanged(StoreObject* object) {
    touched_.insert(object);
    write(object);
}

void StoreContext::write(StoreObject* object) {
    if (!ensureTransaction() || !writeChange(object))
        writeFailed();
}

bool StoreContext::writeChange(StoreObject* object) {
    const bool isNew = object->id_ == 0;
    refusal_.clear();
    if (!execute(db_, "SAVEPOINT change")) {
        failure_ = lastError(db_);
        return false;
    }
    if (writeRow(object)) {
        execute(db_, "RELEASE change");
        for (StoreObject* gone : std::exchange(vanished_, {}))
            forgetDeletedElsewhere(gone);
        return true;
    }
    vanished_.clear();
    // Refused before any SQL, or by SQLite for this row's own values.
    const int code = sqlite3_errcode(db_) & 0xff;
    const bool refused = !refusal_.isEmpty() || code == SQLITE_CONSTRAINT ||
                         code == SQLITE_MISMATCH || code == SQLITE_TOOBIG || code == SQLITE_RANGE;
    const QString reason = refusal_.isEmpty() ? lastError(db_) : refusal_;
    // A store-wide failure may have rolled back the whole transaction, and the
    // savepoint with it; then there is nothing to undo here.
    if (inTransaction()) {
        execute(db_, "ROLLBACK TO change");
        execute(db_, "RELEASE change");
    }
    // The identifier of a rolled-back insert would be handed out again.
    if (isNew && object->id_ != 0)
        forgetId(object);
    if (!refused) {
        failure_ = reason;
        return false;
    }
    drop(object, reason);
    return true;
}

void StoreContext::drop(StoreObject* object, const QString& reason) {
    touched_.remove(object);
    dropped_.append(reason);
    logOnce(QStringLiteral("a change was refused by the store and dropped: %1").arg(reason));
}

void StoreContext::remove(StoreObject* object) {
    if (!object || object->context_ != this || object->deleted_)
        return;
    QList<std::pair<const char*, StoreObject*>> gone;
    if (auto* item = qobject_cast<ClipboardItem*>(object)) {
        gone.append({"clipboard_item", item});
        items_.remove(item->id_);
    } else if (auto* workspace = qobject_cast<Workspace*>(object)) {
        gone.append({"workspace", workspace});
        workspaces_.remove(workspace->id_);
        // The database cascades; the loaded window objects follow it here.
        for (WorkspaceWindow* window : workspace->windows_) {
            gone.append({"workspace_window", window});
            windows_.remove(window->id_);
        }
    } else if (auto* event = qobject_cast<AppUsageEvent*>(object)) {
        gone.append({"app_usage_event", event});
        events_.remove(event->id_);
    } else {
        return;
    }
    bool ok = ensureTransaction();
    for (const auto& [table, doomed] : gone) {
        doomed->deleted_ = true;
        touched_.remove(doomed);
        deletedObjects_.append(doomed);
        if (doomed->id_ != 0) {
            // Only a committed row is deleted again after a failed commit: the
            // identifier of an insert rolled back with it may be another Kelo's row.
            if (doomed->stored_)
                deletedRows_.append({table, doomed->id_});
            if (ok && !deleteRow(table, doomed->id_)) {
                failure_ = lastError(db_);
                ok = false;
            }
        }
    }
    if (!ok)
        writeFailed();
}

std::optional<int> StoreContext::removeUnpinnedClipboardItems() {
    if (!ensureTransaction()) {
        writeFailed();
        return std::nullopt;
    }
    // Pin changes are written at once, so the table knows every pin by now.
    execute(db_, "SAVEPOINT clear_unpinned");
    Statement s(db_, "DELETE FROM clipboard_item WHERE is_pinned = 0 RETURNING id");
    QList<qint64> ids;
    while (s.step())
        ids.append(s.integer(0));
    if (!s.isValid() || !s.ok()) {
        execute(db_, "ROLLBACK TO clear_unpinned");
        execute(db_, "RELEASE clear_unpinned");
        writeFailed();
        return std::nullopt;
    }
    execute(db_, "RELEASE clear_unpinned");
    for (qint64 id : ids) {
        ClipboardItem* loaded = items_.value(id);
        if (!loaded || loaded->stored_)
            deletedRows_.append({"clipboard_item", id});
        if (ClipboardItem* item = items_.take(id)) {
            item->deleted_ = true;
            touched_.remove(item);
            deletedObjects_.append(item);
        }
    }
    // Items inserted but never written have no row yet and are not pinned either.
    for (auto it = touched_.begin(); it != touched_.end();) {
        auto* item = qobject_cast<ClipboardItem*>(*it);
        if (item && item->id_ == 0 && !item->isPinned()) {
            item->deleted_ = true;
            deletedObjects_.append(item);
            it = touched_.erase(it);
        } else {
            ++it;
        }
    }
    return int(ids.size());
}

bool StoreContext::ensureTransaction() {
    if (!inTransaction() && !execute(db_, "BEGIN IMMEDIATE")) {
        failure_ = lastError(db_);
        return false;
    }
    if (needsReplay_) {
        needsReplay_ = false;
        if (!replay()) {
            needsReplay_ = true;
            return false;
        }
    }
    return true;
}

// Writes again every change since the last commit: after a failed commit SQLite
// has rolled the transaction back, but the objects in memory still hold the values.
// A change the store refuses is dropped here, so it cannot block the others.
bool StoreContext::replay() {
    const QList<StoreObject*> objects(touched_.begin(), touched_.end());
    // An insert rolled back with the failed commit freed its identifier, which
    // another connection may have taken since: such an object gets a new one.
    for (StoreObject* o : objects)
        if (o->id_ != 0 && !o->stored_ && rowTaken(o))
            forgetId(o);
    QList<StoreObject*> ordered;
    // Parents before children, for the foreign keys.
    for (StoreObject* o : objects)
        if (qobject_cast<Workspace*>(o))
            ordered.append(o);
    for (StoreObject* o : objects)
        if (!qobject_cast<Workspace*>(o))
            ordered.append(o);
    for (StoreObject* o : ordered)
        if (!writeChange(o))
            return false;
    for (const auto& [table, id] : deletedRows_) {
        if (!deleteRow(table, id)) {
            failure_ = lastError(db_);
            return false;
        }
    }
    return true;
}

void StoreContext::writeFailed() {
    logOnce(QStringLiteral("a change could not be written: %1").arg(failure_));
    needsReplay_ = true;
}

bool StoreContext::save() {
    QString reason;
    if (hasChanges()) {
        if (!ensureTransaction()) {
            reason = failure_;
        } else if (execute(db_, "COMMIT")) {
            committed();
        } else {
            reason = lastError(db_);
            if (!inTransaction())
                needsReplay_ = true;
        }
    }
    if (reason.isEmpty() && !dropped_.isEmpty())
        reason = QStringLiteral("a change was dropped: %1").arg(dropped_.first());
    dropped_.clear();
    if (reason.isEmpty())
        return true;
    logOnce(QStringLiteral("saving failed: %1").arg(reason));
    emit saveFailed(reason);
    return false;
}

bool StoreContext::checkpoint() {
    emit aboutToCheckpoint();
    // A checkpoint cannot run inside this connection's own write transaction.
    if (inTransaction()) {
        execute(db_, "ROLLBACK");
        if (!touched_.isEmpty() || !deletedRows_.isEmpty())
            needsReplay_ = true;
    }
    Statement s(db_, "PRAGMA wal_checkpoint(TRUNCATE)");
    if (!s.step()) {
        logOnce(QStringLiteral("checkpointing failed: %1").arg(lastError(db_)));
        return false;
    }
    // The first column is 1 when another connection kept the log from emptying.
    if (s.integer(0) != 0) {
        logOnce(QStringLiteral("checkpointing failed: the store is busy"));
        return false;
    }
    return true;
}

void StoreContext::committed() {
    for (StoreObject* o : std::as_const(touched_)) {
        if (o->id_ != 0)
            o->stored_ = true;
        if (auto* item = qobject_cast<ClipboardItem*>(o))
            item->imageDirty_ = false;
    }
    touched_.clear();
    deletedRows_.clear();
    for (StoreObject* o : std::as_const(deletedObjects_))
        o->deleteLater();
    deletedObjects_.clear();
}

bool StoreContext::changedElsewhere() {
    Statement s(db_, "PRAGMA data_version");
    if (!s.step())
        return true; // not known: fetching again is never wrong
    const qint64 version = s.integer(0);
    const bool changed = dataVersion_ != version;
    dataVersion_ = version;
    return changed;
}

bool StoreContext::holdsOwnChanges(StoreObject* object) const {
    return touched_.contains(object) || needsReplay_;
}

void StoreContext::forgetDeletedElsewhere(StoreObject* object) {
    // Left as a deleted object: views may still hold it until their next reload.
    object->deleted_ = true;
    touched_.remove(object);
    if (auto* item = qobject_cast<ClipboardItem*>(object))
        items_.remove(item->id_);
    else if (auto* workspace = qobject_cast<Workspace*>(object)) {
        workspaces_.remove(workspace->id_);
        for (WorkspaceWindow* window : workspace->windows_) {
            window->deleted_ = true;
            touched_.remove(window);
            windows_.remove(window->id_);
        }
    } else if (qobject_cast<WorkspaceWindow*>(object))
        windows_.remove(object->id_);
    else if (qobject_cast<AppUsageEvent*>(object))
        events_.remove(object->id_);
}

void StoreContext::logOnce(const QString& message) {
    // One line per kind of failure, however often it repeats.
    const QString key = message.section(QLatin1Char(':'), 0, 0);
    if (logged_.contains(key))
        return;
    logged_.insert(key);
    qCWarning(lcStore).noquote() << message;
}

} // namespace kelo::store
