#pragma once

#include "dashboard/PlacementMatch.h"

#include "platform/Platform.h"

#include <QList>
#include <QObject>
#include <QQmlListProperty>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

namespace kelo::store {
class StoreContext;
class Workspace;
} // namespace kelo::store

namespace kelo::dashboard {

// Saves the windows now on screen as a named workspace, keeps the list of saved
// workspaces (newest first) and restores one: every saved application comes
// back, launched from its desktop entry when it is not running, and its windows
// take their saved frames. Applications are found by their app id (the
// desktop-file id), never by process: a single-instance app may hand its windows
// to another process. Main thread only; what could not be saved or started is
// answered to the caller, which tells the user.
class WorkspaceService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Kelo makes the one service")
    // Read-only to the views: they restore and remove through the calls below.
    Q_PROPERTY(QQmlListProperty<kelo::store::Workspace> workspaces READ workspaceList NOTIFY
                   workspacesChanged)
    Q_PROPERTY(int count READ count NOTIFY workspacesChanged)
public:
    // A launched application's windows are placed this long after the launch.
    static constexpr platform::Millis kLaunchPlacementDelay{1500};

    // `context` null: the shared store's, opened at first use. `platform` null:
    // the current one.
    explicit WorkspaceService(store::StoreContext* context = nullptr,
                              platform::Platform* platform = nullptr, QObject* parent = nullptr);
    ~WorkspaceService() override;

    static WorkspaceService& shared();

    const QList<store::Workspace*>& workspaces() const { return workspaces_; }
    int count() const { return int(workspaces_.size()); }

    // Reads every workspace from the store, newest first (empty when the fetch
    // fails). Notifies only when the list holds other records than before.
    void reload();

    // Stores the on-screen windows of applications with an app id under `name`.
    // None, and nothing stored, when no window could be saved.
    store::Workspace* saveCurrentLayout(const QString& name);

    // What a restore could not bring back: the names of the applications that
    // neither run nor could be started, in the order they were saved.
    struct RestoreResult {
        QStringList notStarted;
    };

    // Marks the workspace used and puts its applications' windows back: running
    // ones at once, launched ones kLaunchPlacementDelay after their launch. A
    // saved app id is taken as the id it stands for now (Applications::currentAppId).
    Q_INVOKABLE void restore(QObject* workspace);
    RestoreResult restore(store::Workspace& workspace);

    // Deletes the workspace with its windows, saves and reloads.
    Q_INVOKABLE void remove(QObject* workspace);

    // Places the windows of the running application(s) with this app id; false
    // when none runs or it has no windows.
    bool applyPlacements(const QString& bundleId, const std::vector<SavedPlacement>& placements);

signals:
    void workspacesChanged();

private:
    QQmlListProperty<store::Workspace> workspaceList();
    store::StoreContext& context() const;
    platform::Platform& platform() const;
    double primaryHeight() const;
    // The same over a list of running applications read once for a whole restore.
    bool applyPlacements(const QString& bundleId, const std::vector<SavedPlacement>& placements,
                         const std::vector<platform::RunningApp>& running);
    void applyAfterLaunch(const QString& bundleId, std::vector<SavedPlacement> placements);
    bool setWindowFrame(platform::WindowId window, const Rect& stored, double primaryHeight);

    store::StoreContext* context_;
    platform::Platform* platform_;
    QList<store::Workspace*> workspaces_;
    // Placings waiting for launched applications; they keep their placements.
    std::vector<std::unique_ptr<platform::Timer>> pendingLaunches_;
};

} // namespace kelo::dashboard
