// Writing the entities' rows.
#include "store/FilePathList.h"
#include "store/Sqlite.h"
#include "store/StoreContext.h"

#include <sqlite3.h>

namespace kelo::store {

namespace {

// Each writer finalizes a statement that ran before it prepares the next one:
// finalizing a statement that succeeded clears the connection's error, and the
// caller reads the failing statement's error from the connection.

// Runs an UPDATE; when it matched no row (the insert was rolled back with a
// failed commit) runs the INSERT that names the identifier. A row that was
// committed and is gone was deleted by another connection: `gone` is then set and
// the row is not made again.
template <typename Bind>
bool upsert(sqlite3* db, const char* update, const char* insertWithId, StoreObject* object,
            qint64 id, bool committed, QList<StoreObject*>& gone, Bind bind) {
    {
        // The update binds the columns first and the identifier as parameter 1.
        Statement u(db, update);
        bind(u);
        u.bind(1, id);
        if (!u.run())
            return false;
        // sqlite3_changes counts the rows changed by the last statement, so a count above 0 means
        // the row still exists.
        if (sqlite3_changes(db) > 0)
            return true;
    }
    // Example: an item with id 7 is committed and then deleted by another Kelo. Its update changes
    // 0 rows and `committed` is true, so the item joins `gone` and the write still counts as
    // succeeding.
    if (committed) {
        gone.append(object);
        return true;
    }
    Statement i(db, insertWithId);
    bind(i);
    i.bind(1, id);
    return i.run();
}

} // namespace

// Registers the object in the map of its own type so later fetches answer this same object. Views
// keyed by the identifier are told through persistentIdChanged. An object of any other type gets
// the identifier but no map entry.
void StoreContext::assignId(StoreObject* object, qint64 id) {
    object->id_ = id;
    if (auto* item = qobject_cast<ClipboardItem*>(object))
        items_.insert(id, item);
    else if (auto* workspace = qobject_cast<Workspace*>(object))
        workspaces_.insert(id, workspace);
    else if (auto* window = qobject_cast<WorkspaceWindow*>(object))
        windows_.insert(id, window);
    else if (auto* event = qobject_cast<AppUsageEvent*>(object))
        events_.insert(id, event);
    emit object->persistentIdChanged();
}

// The map entry is removed before id_ is cleared, because the map is keyed by the old identifier.
void StoreContext::forgetId(StoreObject* object) {
    if (qobject_cast<ClipboardItem*>(object))
        items_.remove(object->id_);
    else if (qobject_cast<Workspace*>(object))
        workspaces_.remove(object->id_);
    else if (qobject_cast<WorkspaceWindow*>(object))
        windows_.remove(object->id_);
    else if (qobject_cast<AppUsageEvent*>(object))
        events_.remove(object->id_);
    object->id_ = 0;
    emit object->persistentIdChanged();
}

// A deleted object counts as written without any SQL. An object of no known type fails.
bool StoreContext::writeRow(StoreObject* object) {
    if (object->deleted_)
        return true;
    if (auto* item = qobject_cast<ClipboardItem*>(object))
        return writeItem(item);
    if (auto* workspace = qobject_cast<Workspace*>(object))
        return writeWorkspace(workspace);
    if (auto* window = qobject_cast<WorkspaceWindow*>(object))
        return writeWindow(window);
    if (auto* event = qobject_cast<AppUsageEvent*>(object))
        return writeEvent(event);
    return false;
}

// Statements bind the identifier as parameter 1 and the columns from 2 on.
bool StoreContext::writeItem(ClipboardItem* item) {
    auto bind = [item](Statement& s) {
        s.bind(2, item->kindRaw_);
        s.bind(3, item->text_);
        s.bindBlob(4, encodeFilePaths(item->filePaths_));
        s.bind(5, toStored(item->createdAt_));
        s.bind(6, qint64(item->isPinned_ ? 1 : 0));
        s.bind(7, item->sourceBundleID_);
        s.bind(8, item->sourceAppName_);
    };
    bool ok;
    // Identifier 0 means never inserted. A NULL id lets SQLite choose the row identifier, which
    // last_insert_rowid then reads back.
    if (item->id_ == 0) {
        Statement s(db_, "INSERT INTO clipboard_item (id, kind_raw, text, file_paths, created_at, "
                         "is_pinned, source_bundle_id, source_app_name) "
                         "VALUES (NULL, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
        bind(s);
        ok = s.run();
        if (ok)
            assignId(item, sqlite3_last_insert_rowid(db_));
    } else {
        ok = upsert(db_,
                    "UPDATE clipboard_item SET kind_raw = ?2, text = ?3, file_paths = ?4, "
                    "created_at = ?5, is_pinned = ?6, source_bundle_id = ?7, "
                    "source_app_name = ?8 WHERE id = ?1",
                    "INSERT INTO clipboard_item (id, kind_raw, text, file_paths, created_at, "
                    "is_pinned, source_bundle_id, source_app_name) "
                    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                    item, item->id_, item->stored_, vanished_, bind);
    }
    // vanished_ holds every object an upsert found gone, which includes any listed by an earlier
    // write.
    if (ok && vanished_.contains(item))
        return true; // deleted by another connection: no image to write either
    // The image is written after the row so that a new item already has its identifier for
    // item_id.
    return ok && writeImage(item);
}

// Only a dirty image is written; the old image row is deleted first, so a null imageData_ removes
// the image and anything else replaces it.
bool StoreContext::writeImage(ClipboardItem* item) {
    if (!item->imageDirty_)
        return true;
    {
        Statement clear(db_, "DELETE FROM clipboard_image WHERE item_id = ?1");
        clear.bind(1, item->id_);
        if (!clear.run())
            return false;
    }
    if (!item->imageData_)
        return true;
    Statement s(db_, "INSERT INTO clipboard_image (item_id, bytes) VALUES (?1, ?2)");
    s.bind(1, item->id_);
    s.bindBlob(2, *item->imageData_);
    return s.run();
}

bool StoreContext::writeWorkspace(Workspace* workspace) {
    auto bind = [workspace](Statement& s) {
        s.bind(2, workspace->name_);
        s.bind(3, workspace->symbolName_);
        s.bind(4, toStored(workspace->createdAt_));
        if (workspace->lastUsedAt_)
            s.bind(5, toStored(*workspace->lastUsedAt_));
        else
            s.bindNull(5);
    };
    if (workspace->id_ != 0)
        return upsert(db_,
                      "UPDATE workspace SET name = ?2, symbol_name = ?3, created_at = ?4, "
                      "last_used_at = ?5 WHERE id = ?1",
                      "INSERT INTO workspace (id, name, symbol_name, created_at, last_used_at) "
                      "VALUES (?1, ?2, ?3, ?4, ?5)",
                      workspace, workspace->id_, workspace->stored_, vanished_, bind);
    Statement s(db_, "INSERT INTO workspace (id, name, symbol_name, created_at, last_used_at) "
                     "VALUES (NULL, ?2, ?3, ?4, ?5)");
    bind(s);
    if (!s.run())
        return false;
    assignId(workspace, sqlite3_last_insert_rowid(db_));
    return true;
}

// Refusals set refusal_ and return false before any statement runs, so the connection's error does
// not describe them.
bool StoreContext::writeWindow(WorkspaceWindow* window) {
    // NULL in a REAL NOT NULL column would fail the write; such a frame never
    // reaches SQL (the setters and appendWindow refuse it first).
    if (!window->hasFiniteFrame()) {
        refusal_ = QStringLiteral("a window frame that is not a number");
        return false;
    }
    // The workspace's row must be written before its windows, because the window row stores that
    // row's identifier. A window with no workspace binds NULL instead.
    if (window->workspace_ && window->workspace_->persistentId() == 0) {
        refusal_ = QStringLiteral("a window whose workspace is not stored");
        return false;
    }
    auto bind = [window](Statement& s) {
        if (window->workspace_ && window->workspace_->persistentId() != 0)
            s.bind(2, window->workspace_->persistentId());
        else
            s.bindNull(2);
        s.bind(3, window->bundleID_);
        s.bind(4, window->appName_);
        s.bind(5, window->title_);
        s.bind(6, window->x_);
        s.bind(7, window->y_);
        s.bind(8, window->width_);
        s.bind(9, window->height_);
    };
    if (window->id_ != 0)
        return upsert(db_,
                      "UPDATE workspace_window SET workspace_id = ?2, bundle_id = ?3, "
                      "app_name = ?4, title = ?5, x = ?6, y = ?7, width = ?8, height = ?9 "
                      "WHERE id = ?1",
                      "INSERT INTO workspace_window (id, workspace_id, bundle_id, app_name, "
                      "title, x, y, width, height) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
                      window, window->id_, window->stored_, vanished_, bind);
    Statement s(db_, "INSERT INTO workspace_window (id, workspace_id, bundle_id, app_name, title, "
                     "x, y, width, height) VALUES (NULL, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    bind(s);
    if (!s.run())
        return false;
    assignId(window, sqlite3_last_insert_rowid(db_));
    return true;
}

bool StoreContext::writeEvent(AppUsageEvent* event) {
    auto bind = [event](Statement& s) {
        s.bind(2, event->bundleID_);
        s.bind(3, event->appName_);
        s.bind(4, toStored(event->timestamp_));
        s.bind(5, event->previousBundleID_);
    };
    if (event->id_ != 0)
        return upsert(db_,
                      "UPDATE app_usage_event SET bundle_id = ?2, app_name = ?3, timestamp = ?4, "
                      "previous_bundle_id = ?5 WHERE id = ?1",
                      "INSERT INTO app_usage_event (id, bundle_id, app_name, timestamp, "
                      "previous_bundle_id) VALUES (?1, ?2, ?3, ?4, ?5)",
                      event, event->id_, event->stored_, vanished_, bind);
    Statement s(db_, "INSERT INTO app_usage_event (id, bundle_id, app_name, timestamp, "
                     "previous_bundle_id) VALUES (NULL, ?2, ?3, ?4, ?5)");
    bind(s);
    if (!s.run())
        return false;
    assignId(event, sqlite3_last_insert_rowid(db_));
    return true;
}

// Any object that is not one of the first three types is looked up in app_usage_event. A failed
// read answers the same as a missing row: false.
bool StoreContext::rowTaken(StoreObject* object) {
    const char* table = qobject_cast<ClipboardItem*>(object)     ? "clipboard_item"
                        : qobject_cast<Workspace*>(object)       ? "workspace"
                        : qobject_cast<WorkspaceWindow*>(object) ? "workspace_window"
                                                                 : "app_usage_event";
    // A table name cannot be a bound parameter, so it is pasted into the SQL; here it is always
    // one of the four literals above.
    const QByteArray sql = QByteArray("SELECT 1 FROM ") + table + " WHERE id = ?1";
    Statement s(db_, sql.constData());
    s.bind(1, object->id_);
    return s.step();
}

bool StoreContext::deleteRow(const char* table, qint64 id) {
    // The caller's table name is pasted into the SQL as given, so it must be one of the store's
    // own table names.
    const QByteArray sql = QByteArray("DELETE FROM ") + table + " WHERE id = ?1";
    Statement s(db_, sql.constData());
    s.bind(1, id);
    return s.run();
}

} // namespace kelo::store
