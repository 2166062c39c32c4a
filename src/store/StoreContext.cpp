#include "store/StoreContext.h"

#include "store/Sqlite.h"
#include "store/StoreLog.h"

#include <sqlite3.h>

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
    if (!ensureTransaction() || !writeRow(raw))
        writeFailed();
    return raw;
}

Workspace* StoreContext::insert(std::unique_ptr<Workspace> workspace) {
    Workspace* raw = workspace.release();
    raw->setParent(this);
    adopt(raw);
    for (WorkspaceWindow* window : raw->windows_)
        adopt(window);
    bool ok = ensureTransaction() && writeRow(raw);
    for (WorkspaceWindow* window : raw->windows_)
        ok = ok && writeRow(window);
    if (!ok)
        writeFailed();
    return raw;
}

AppUsageEvent* StoreContext::insert(std::unique_ptr<AppUsageEvent> event) {
    AppUsageEvent* raw = event.release();
    raw->setParent(this);
    adopt(raw);
    if (!ensureTransaction() || !writeRow(raw))
        writeFailed();
    return raw;
}

void StoreContext::insertWindowOf(Workspace*, WorkspaceWindow* window) {
    adopt(window);
    if (!ensureTransaction() || !writeRow(window))
        writeFailed();
}

void StoreContext::objectChanged(StoreObject* object) {
    touched_.insert(object);
    if (!ensureTransaction() || !writeRow(object))
        writeFailed();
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
            deletedRows_.append({table, doomed->id_});
            ok = ok && deleteRow(table, doomed->id_);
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
    if (!inTransaction() && !execute(db_, "BEGIN IMMEDIATE"))
        return false;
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
bool StoreContext::replay() {
    bool ok = true;
    const QList<StoreObject*> objects(touched_.begin(), touched_.end());
    // Parents before children, for the foreign keys.
    for (StoreObject* o : objects)
        if (qobject_cast<Workspace*>(o))
            ok = ok && writeRow(o);
    for (StoreObject* o : objects)
        if (!qobject_cast<Workspace*>(o))
            ok = ok && writeRow(o);
    for (const auto& [table, id] : deletedRows_)
        ok = ok && deleteRow(table, id);
    return ok;
}

void StoreContext::writeFailed() {
    logOnce(QStringLiteral("a change could not be written: %1").arg(lastError(db_)));
    needsReplay_ = true;
}

bool StoreContext::save() {
    if (!hasChanges())
        return true;
    QString reason;
    if (!ensureTransaction()) {
        reason = lastError(db_);
    } else if (execute(db_, "COMMIT")) {
        committed();
        return true;
    } else {
        reason = lastError(db_);
        if (!inTransaction())
            needsReplay_ = true;
    }
    logOnce(QStringLiteral("saving failed: %1").arg(reason));
    emit saveFailed(reason);
    return false;
}

void StoreContext::committed() {
    for (StoreObject* o : std::as_const(touched_))
        if (auto* item = qobject_cast<ClipboardItem*>(o))
            item->imageDirty_ = false;
    touched_.clear();
    deletedRows_.clear();
    for (StoreObject* o : std::as_const(deletedObjects_))
        o->deleteLater();
    deletedObjects_.clear();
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
