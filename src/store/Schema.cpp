#include "store/Schema.h"

#include "store/Sqlite.h"

#include <QByteArray>

namespace kelo::store {

namespace {

// One table per entity; the image bytes live in a table of their own so that
// listing the history never reads them. Identifiers use AUTOINCREMENT so that a
// deleted row's identifier is never handed out again.
const char* const kCreateTables = R"sql(
CREATE TABLE clipboard_item (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    kind_raw TEXT NOT NULL DEFAULT 'text',
    text TEXT,
    file_paths BLOB NOT NULL DEFAULT x'',
    created_at INTEGER NOT NULL,
    is_pinned INTEGER NOT NULL DEFAULT 0,
    source_bundle_id TEXT,
    source_app_name TEXT
);
CREATE TABLE clipboard_image (
    item_id INTEGER PRIMARY KEY REFERENCES clipboard_item(id) ON DELETE CASCADE,
    bytes BLOB NOT NULL
);
CREATE TABLE workspace (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL DEFAULT '',
    symbol_name TEXT NOT NULL DEFAULT 'square.grid.2x2',
    created_at INTEGER NOT NULL,
    last_used_at INTEGER
);
CREATE TABLE workspace_window (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    workspace_id INTEGER REFERENCES workspace(id) ON DELETE CASCADE,
    bundle_id TEXT NOT NULL DEFAULT '',
    app_name TEXT NOT NULL DEFAULT '',
    title TEXT,
    x REAL NOT NULL DEFAULT 0,
    y REAL NOT NULL DEFAULT 0,
    width REAL NOT NULL DEFAULT 0,
    height REAL NOT NULL DEFAULT 0
);
CREATE INDEX workspace_window_by_workspace ON workspace_window(workspace_id);
CREATE TABLE app_usage_event (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    bundle_id TEXT NOT NULL DEFAULT '',
    app_name TEXT NOT NULL DEFAULT '',
    timestamp INTEGER NOT NULL,
    previous_bundle_id TEXT
);
CREATE INDEX app_usage_event_by_time ON app_usage_event(timestamp);
)sql";

// SQLite rejects an unknown table or column when a statement is prepared, so each probe only needs
// preparing; LIMIT 0 keeps it from ever reading rows.
const char* const kColumnProbes[] = {
    "SELECT id, kind_raw, text, file_paths, created_at, is_pinned, source_bundle_id, "
    "source_app_name FROM clipboard_item LIMIT 0",
    "SELECT item_id, bytes FROM clipboard_image LIMIT 0",
    "SELECT id, name, symbol_name, created_at, last_used_at FROM workspace LIMIT 0",
    "SELECT id, workspace_id, bundle_id, app_name, title, x, y, width, height "
    "FROM workspace_window LIMIT 0",
    "SELECT id, bundle_id, app_name, timestamp, previous_bundle_id FROM app_usage_event LIMIT 0",
};

} // namespace

bool createSchema(sqlite3* db) {
    // sqlite3_exec runs the script's statements in order and stops at the first error, for
    // instance when a table already exists.
    if (!execute(db, kCreateTables))
        return false;
    const QByteArray version = "PRAGMA user_version = " + QByteArray::number(kSchemaVersion);
    const QByteArray appId = "PRAGMA application_id = " + QByteArray::number(kApplicationId);
    // The && chain sets application_id only after user_version succeeded; on false, undoing the
    // tables already made is left to the caller's transaction.
    return execute(db, version.constData()) && execute(db, appId.constData());
}

bool hasExpectedTables(sqlite3* db) {
    // Stops at the first probe that fails to prepare; each Statement is finalized by its
    // destructor as the loop moves on.
    for (const char* sql : kColumnProbes) {
        Statement probe(db, sql);
        if (!probe.isValid())
            return false;
    }
    return true;
}

} // namespace kelo::store
