/*
 * Keeps the dashboard's list of saved workspaces and moves windows between the screen and the
 * store. Saving reads the listed windows and keeps those whose process belongs to a running app
 * with an app id. It stores their frames flipped against the primary screen's height. Restoring
 * groups the saved windows by their current app id, places a running app's windows at once and a
 * launched app's windows on a timer, flipping frames back with the same height. Every change to
 * the store is followed by save(), and by reload() where records come or go.
 */
#include "dashboard/WorkspaceService.h"

#include "store/Persistence.h"
#include "store/Workspace.h"
#include "store/WorkspaceWindow.h"
#include "windows/WindowManagerService.h"

#include <QLoggingCategory>

#include <algorithm>

namespace kelo::dashboard {

namespace {
Q_LOGGING_CATEGORY(lcWorkspaces, "kelo.dashboard.workspaces", QtInfoMsg)

bool sameRecords(const QList<store::Workspace*>& a, const QList<store::Workspace*>& b) {
    // std::equal with both ends gives false when the lengths differ, so a list that grew or shrank
    // always counts as changed; equal lengths are compared pair by pair through store::sameRecord.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const store::Workspace* x, const store::Workspace* y) {
                          return store::sameRecord(x, y);
                      });
}
} // namespace

WorkspaceService::WorkspaceService(store::StoreContext* context, platform::Platform* platform,
                                   QObject* parent)
    : QObject(parent), context_(context), platform_(platform) {
    // The list starts empty, so this first reload emits only when the store already holds
    // workspaces.
    reload();
}

WorkspaceService::~WorkspaceService() = default;

WorkspaceService& WorkspaceService::shared() {
    // Made on first call with no context and no platform, so it reads the shared store and the
    // current platform through context() and platform().
    static auto* instance = new WorkspaceService();
    return *instance;
}

store::StoreContext& WorkspaceService::context() const {
    return context_ ? *context_ : store::Persistence::shared().context();
}

platform::Platform& WorkspaceService::platform() const {
    return platform_ ? *platform_ : platform::Platform::current();
}

QQmlListProperty<store::Workspace> WorkspaceService::workspaceList() {
    using List = QQmlListProperty<store::Workspace>;
    // data points at workspaces_ itself, so after a reload the same property reads the new list
    // through the count and at callbacks.
    return List(
        this, &workspaces_,
        [](List* list) { return static_cast<QList<store::Workspace*>*>(list->data)->size(); },
        [](List* list, qsizetype i) {
            return static_cast<QList<store::Workspace*>*>(list->data)->at(i);
        });
}

double WorkspaceService::primaryHeight() const {
    auto screens = platform().screens().screens();
    // The first listed screen is taken as the primary; with no screen the height is 0, and frames
    // are flipped against 0.
    return screens.empty() ? 0.0 : screens.front().frame.height;
}

void WorkspaceService::reload() {
    // Newest first, as the store orders them.
    QList<store::Workspace*> fresh = context().fetchWorkspaces();
    if (sameRecords(fresh, workspaces_))
        return;
    workspaces_ = std::move(fresh);
    emit workspacesChanged();
}

store::Workspace* WorkspaceService::saveCurrentLayout(const QString& name) {
    auto& p = platform();
    windows::WindowManagerService lister(&p);
    const auto windows = lister.listWindows();
    // With no window listed nothing is built, and the store is left untouched.
    if (windows.empty())
        return nullptr;
    const double h = primaryHeight();
    const auto apps = p.applications().runningApps();

    // The workspace stays owned here until insert; an early return below drops it, so a layout
    // with no app-backed window leaves no empty record in the store.
    auto workspace = std::make_unique<store::Workspace>(name, store::Workspace::kDefaultSymbol);
    for (const auto& w : windows) {
        auto app = std::find_if(apps.begin(), apps.end(),
                                [&](const platform::RunningApp& a) { return a.pid == w.pid; });
        // A window whose pid matches no running app, or whose app has no id, is left out, because
        // restore finds apps only by id.
        if (app == apps.end() || app->bundleId.isEmpty())
            continue;
        workspace->appendWindow(std::make_unique<store::WorkspaceWindow>(
            app->bundleId, w.appName, w.windowTitle, flipped(w.bounds, h)));
    }
    if (workspace->windows().isEmpty())
        return nullptr;
    // insert takes the workspace and returns the stored record, which the log reads; reload after
    // save puts the new record into workspaces_.
    store::Workspace* saved = context().insert(std::move(workspace));
    context().save();
    reload();
    qCInfo(lcWorkspaces).noquote()
        << "saved workspace" << name << "with" << saved->windows().size() << "windows";
    return saved;
}

void WorkspaceService::restore(QObject* workspace) {
    // Anything that is not a store::Workspace is ignored, and the list of apps that did not start
    // is dropped here; WorkspacesTileState calls the reference overload to show it.
    if (auto* w = qobject_cast<store::Workspace*>(workspace))
        restore(*w);
}

WorkspaceService::RestoreResult WorkspaceService::restore(store::Workspace& workspace) {
    // Marked used now; saved once the frame requests are out, so the window
    // manager moves the windows while the store writes.
    workspace.setLastUsedAt(context().now());

    // Groups in the order their first window was saved, by the id each saved
    // id stands for now: windows saved under a class and under the entry's id
    // are one app.
    struct Group {
        QString appId;
        QString name;
        std::vector<SavedPlacement> placements;
    };
    auto& apps = platform().applications();
    std::vector<Group> groups;
    for (const store::WorkspaceWindow* w : workspace.windows()) {
        // Saving never stores a window without an app; such a record names no app.
        if (w->bundleID().isEmpty())
            continue;
        const QString appId = apps.currentAppId(w->bundleID());
        // Example: windows saved under two ids that currentAppId maps to the same id join one
        // group, named after the first such window's app name, or after the id when that name is
        // empty.
        auto g = std::find_if(groups.begin(), groups.end(),
                              [&](const Group& e) { return e.appId == appId; });
        if (g == groups.end()) {
            groups.push_back({appId, w->appName().isEmpty() ? appId : w->appName(), {}});
            g = std::prev(groups.end());
        }
        g->placements.push_back({w->frame(), w->title()});
    }

    RestoreResult result;
    // Running apps are read once and handed to applyPlacements for every running group.
    const auto running = apps.runningApps();
    for (Group& g : groups) {
        bool isRunning = std::any_of(running.begin(), running.end(),
                                     [&](const auto& a) { return a.bundleId == g.appId; });
        if (isRunning) {
            applyPlacements(g.appId, g.placements, running);
            continue;
        }
        if (!apps.launch(g.appId)) {
            qCInfo(lcWorkspaces).noquote() << "cannot launch" << g.appId << "- skipped";
            // The result carries the group's display name, not its app id.
            result.notStarted << g.name;
            continue;
        }
        qCInfo(lcWorkspaces).noquote() << "launched" << g.appId;
        applyAfterLaunch(g.appId, std::move(g.placements));
    }
    // One save covers the lastUsedAt set above; it runs after the placements were requested and
    // before any delayed placement fires.
    context().save();
    return result;
}

void WorkspaceService::applyAfterLaunch(const QString& bundleId,
                                        std::vector<SavedPlacement> placements) {
    // Finished timers are dropped as new launches come.
    std::erase_if(pendingLaunches_, [](const auto& t) { return !t->isActive(); });
    pendingLaunches_.push_back(platform().scheduler().singleShot(
        kLaunchPlacementDelay, [this, bundleId, placements = std::move(placements)] {
            // After the delay the running apps are read again so the new process is found; when it
            // has no window yet, the placements are not tried again.
            if (!applyPlacements(bundleId, placements))
                qCInfo(lcWorkspaces).noquote() << bundleId << "has no windows to place yet";
        }));
}

bool WorkspaceService::applyPlacements(const QString& bundleId,
                                       const std::vector<SavedPlacement>& placements) {
    return applyPlacements(bundleId, placements, platform().applications().runningApps());
}

bool WorkspaceService::applyPlacements(const QString& bundleId,
                                       const std::vector<SavedPlacement>& placements,
                                       const std::vector<platform::RunningApp>& running) {
    auto& ws = platform().windows();
    // All processes with this id are gathered, so windows handed to another process of the same
    // app are still found.
    std::vector<platform::Pid> pids;
    for (const auto& app : running)
        if (app.bundleId == bundleId)
            pids.push_back(app.pid);
    const auto windows = ws.windowsOfProcesses(pids);
    if (windows.empty())
        return false;
    // Titles are read for the same window list, so an index from matchPlacements selects both a
    // title and a window in windows.
    const auto titles = ws.titles(windows);

    const double h = primaryHeight();
    const auto targets = matchPlacements(placements, titles);
    // targets holds one optional window index per placement; a placement without a match is
    // skipped, and the call still returns true once the app has any window.
    for (std::size_t i = 0; i < placements.size(); ++i)
        if (targets[i])
            setWindowFrame(windows[*targets[i]], placements[i].frame, h);
    return true;
}

bool WorkspaceService::setWindowFrame(platform::WindowId window, const Rect& stored,
                                      double primaryHeight) {
    // The stored frame is flipped back against the current primary height, undoing the flip made
    // when it was saved.
    const Rect frame = flipped(stored, primaryHeight);
    // A hand-edited store could hold a frame no window can take.
    if (!frame.isFinite() || frame.width <= 0 || frame.height <= 0)
        return false;
    // No waiting for the window manager: nothing reads the frame back.
    return platform().windows().requestFrame(window, frame);
}

void WorkspaceService::remove(QObject* workspace) {
    auto* w = qobject_cast<store::Workspace*>(workspace);
    // A null, foreign or never-inserted object is ignored, so nothing reaches the store.
    if (!w || !w->isInserted())
        return;
    context().remove(w);
    context().save();
    reload();
}

} // namespace kelo::dashboard
