// Reading the entities' rows. Each row has one object per context: a row that is
// already loaded answers the loaded object. Every change of this context is
// written through, but another Kelo sharing the store (another display, the same
// home) may have changed or deleted the row since: a fetch brings loaded objects
// up to date, except those holding changes of this context not yet committed.
#include "store/FilePathList.h"
#include "store/Sqlite.h"
#include "store/StoreContext.h"

#include <sqlite3.h>

namespace kelo::store {

namespace {

// Stores a value another connection wrote and notifies the views; nothing is
// written back.
template <class Owner, class T>
void refreshed(Owner* owner, T& field, const T& value, void (Owner::*changed)()) {
    // Equal values return early, so a fetch that finds a row unchanged emits no signal and views
    // do not redraw.
    if (field == value)
        return;
    field = value;
    emit(owner->*changed)();
}

} // namespace

// Returns every row newest first. A row already loaded answers its existing object, and only the
// creation date and pin are copied from the row. Rows seen for the first time get a new object
// that is registered in items_. Loaded objects whose rows are absent are then dropped. On a failed
// read the list is empty, but objects refreshed before the failure keep their new values.
QList<ClipboardItem*> StoreContext::fetchClipboardItems() {
    QList<ClipboardItem*> out;
    if (needsReplay_)
        ensureTransaction();
    Statement s(db_, "SELECT id, kind_raw, text, file_paths, created_at, is_pinned, "
                     "source_bundle_id, source_app_name FROM clipboard_item "
                     "ORDER BY created_at DESC, id DESC");
    // Every identifier in the result set is collected here; forgetRowsDeletedElsewhere compares it
    // with items_ once the whole result has been read.
    QSet<qint64> seen;
    while (s.step()) {
        const qint64 id = s.integer(0);
        seen.insert(id);
        ClipboardItem* item = items_.value(id);
        // An object holding this context's uncommitted changes keeps its values, so a fetch never
        // overwrites an edit that is not yet committed.
        if (item && !holdsOwnChanges(item)) {
            // What a record keeps of its copy never changes; its date and pin may.
            refreshed(item, item->createdAt_, fromStored(s.integer(4)),
                      &ClipboardItem::createdAtChanged);
            refreshed(item, item->isPinned_, s.integer(5) != 0, &ClipboardItem::isPinnedChanged);
        }
        // The image bytes are not read here; imageLoaded_ is left false, and loadImageData reads
        // them by item identifier.
        if (!item) {
            item = new ClipboardItem;
            item->kindRaw_ = s.text(1);
            item->text_ = s.optionalText(2);
            item->filePaths_ = decodeFilePaths(s.blob(3));
            item->createdAt_ = fromStored(s.integer(4));
            item->isPinned_ = s.integer(5) != 0;
            item->sourceBundleID_ = s.optionalText(6);
            item->sourceAppName_ = s.optionalText(7);
            item->imageLoaded_ = false;
            item->id_ = id;
            // Marked stored because the row came from the file, so its absence from a later fetch
            // counts as a delete by another connection.
            item->stored_ = true;
            item->context_ = this;
            // The context is the Qt parent, so the object lives as long as the context unless it
            // is forgotten first.
            item->setParent(this);
            items_.insert(id, item);
        }
        out.append(item);
    }
    // ok() is false when stepping stopped on an error rather than at the end of the rows. The set
    // `seen` is then incomplete and would make unread rows look deleted, so the list is empty and
    // nothing is forgotten.
    if (!s.ok()) {
        logOnce(QStringLiteral("fetching the clipboard history failed: %1").arg(lastError(db_)));
        return {};
    }
    forgetRowsDeletedElsewhere(items_, seen);
    return out;
}

// Answers nullopt both when the item has no image row and when the read fails; a failure is only
// logged.
std::optional<QByteArray> StoreContext::loadImageData(qint64 itemId) {
    Statement s(db_, "SELECT bytes FROM clipboard_image WHERE item_id = ?1");
    s.bind(1, itemId);
    if (s.step())
        return s.blob(0);
    if (!s.ok())
        logOnce(QStringLiteral("reading image data failed: %1").arg(lastError(db_)));
    return std::nullopt;
}

QList<Workspace*> StoreContext::fetchWorkspaces() {
    QList<Workspace*> out;
    if (needsReplay_)
        ensureTransaction();
    Statement s(db_, "SELECT id, name, symbol_name, created_at, last_used_at FROM workspace "
                     "ORDER BY created_at DESC, id DESC");
    QSet<qint64> seen;
    while (s.step()) {
        const qint64 id = s.integer(0);
        seen.insert(id);
        Workspace* workspace = workspaces_.value(id);
        if (workspace && !holdsOwnChanges(workspace)) {
            refreshed(workspace, workspace->name_, s.text(1), &Workspace::nameChanged);
            refreshed(workspace, workspace->symbolName_, s.text(2), &Workspace::symbolNameChanged);
            // A NULL column becomes nullopt, so a date cleared by another connection is cleared
            // here as well; the creation date is not refreshed for workspaces.
            const std::optional<QDateTime> lastUsed =
                s.isNull(4) ? std::nullopt : std::optional(fromStored(s.integer(4)));
            refreshed(workspace, workspace->lastUsedAt_, lastUsed, &Workspace::lastUsedAtChanged);
        }
        if (!workspace) {
            workspace = new Workspace;
            workspace->name_ = s.text(1);
            workspace->symbolName_ = s.text(2);
            workspace->createdAt_ = fromStored(s.integer(3));
            if (!s.isNull(4))
                workspace->lastUsedAt_ = fromStored(s.integer(4));
            // Windows are left unread; loadWindows reads them per workspace.
            workspace->windowsLoaded_ = false;
            workspace->id_ = id;
            workspace->stored_ = true;
            workspace->context_ = this;
            workspace->setParent(this);
            workspaces_.insert(id, workspace);
        }
        out.append(workspace);
    }
    if (!s.ok()) {
        logOnce(QStringLiteral("fetching the workspaces failed: %1").arg(lastError(db_)));
        return {};
    }
    forgetRowsDeletedElsewhere(workspaces_, seen);
    return out;
}

// Windows already loaded are returned as they are, without being refreshed from the row. Rows
// missing from the result are not forgotten, and the replay check of the other fetches is not
// made. An unsaved workspace binds 0 as its identifier.
QList<WorkspaceWindow*> StoreContext::loadWindows(Workspace* workspace) {
    QList<WorkspaceWindow*> out;
    Statement s(db_, "SELECT id, bundle_id, app_name, title, x, y, width, height "
                     "FROM workspace_window WHERE workspace_id = ?1 ORDER BY id");
    s.bind(1, workspace->persistentId());
    while (s.step()) {
        const qint64 id = s.integer(0);
        WorkspaceWindow* window = windows_.value(id);
        if (!window) {
            window = new WorkspaceWindow;
            window->bundleID_ = s.text(1);
            window->appName_ = s.text(2);
            window->title_ = s.optionalText(3);
            window->x_ = s.real(4);
            window->y_ = s.real(5);
            window->width_ = s.real(6);
            window->height_ = s.real(7);
            window->workspace_ = workspace;
            window->id_ = id;
            window->stored_ = true;
            window->context_ = this;
            // The workspace is the Qt parent of each of its windows, not the context.
            window->setParent(workspace);
            windows_.insert(id, window);
        }
        out.append(window);
    }
    if (!s.ok()) {
        logOnce(QStringLiteral("reading a workspace's windows failed: %1").arg(lastError(db_)));
        return {};
    }
    return out;
}

// Shared by the two event queries; `sql` must take the bound time as parameter 1 whenever `bound`
// is given. Events already loaded are returned unchanged. Rows gone from the store stay in
// events_.
QList<AppUsageEvent*> StoreContext::fetchEvents(const char* sql, const QDateTime* bound) {
    QList<AppUsageEvent*> out;
    if (needsReplay_)
        ensureTransaction();
    Statement s(db_, sql);
    if (bound)
        s.bind(1, toStored(*bound));
    while (s.step()) {
        const qint64 id = s.integer(0);
        AppUsageEvent* event = events_.value(id);
        if (!event) {
            event = new AppUsageEvent;
            event->bundleID_ = s.text(1);
            event->appName_ = s.text(2);
            event->timestamp_ = fromStored(s.integer(3));
            event->previousBundleID_ = s.optionalText(4);
            event->id_ = id;
            event->stored_ = true;
            event->context_ = this;
            event->setParent(this);
            events_.insert(id, event);
        }
        out.append(event);
    }
    if (!s.ok()) {
        logOnce(QStringLiteral("fetching usage events failed: %1").arg(lastError(db_)));
        return {};
    }
    return out;
}

QList<AppUsageEvent*> StoreContext::fetchUsageEventsSince(const QDateTime& start) {
    return fetchEvents("SELECT id, bundle_id, app_name, timestamp, previous_bundle_id "
                       "FROM app_usage_event WHERE timestamp >= ?1 ORDER BY timestamp, id",
                       &start);
}

QList<AppUsageEvent*> StoreContext::fetchUsageEventsBefore(const QDateTime& cutoff) {
    return fetchEvents("SELECT id, bundle_id, app_name, timestamp, previous_bundle_id "
                       "FROM app_usage_event WHERE timestamp < ?1",
                       &cutoff);
}

QList<AppUsageEvent*> StoreContext::fetchTodaysUsageEvents() {
    return fetchUsageEventsSince(startOfDay(now()));
}

QList<AppUsageEvent*> StoreContext::fetchUsageEventsToPrune() {
    return fetchUsageEventsBefore(pruneCutoff(now()));
}

} // namespace kelo::store
