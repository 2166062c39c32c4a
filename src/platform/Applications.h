#pragma once

#include "platform/WindowSystem.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace kelo::platform {

// A running application: a process that owns managed windows.
struct RunningApp {
    Pid pid = 0;
    QString bundleId;      // the desktop-file id, else the WM_CLASS class
    QString name;          // the desktop entry's Name, else the class, else the process name
    bool isRegular = true; // has normal windows (not only docks, panels, utilities)
    // When the process started (clock ticks since boot, 0 when unknown): with the
    // pid it tells a new process that reuses a pid from the app that had it.
    std::uint64_t startTime = 0;
    friend bool operator==(const RunningApp&, const RunningApp&) = default;
};

class Applications : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Applications() override = default;

    virtual std::vector<RunningApp> runningApps() = 0;
    virtual std::optional<RunningApp> app(Pid pid) = 0;
    // The application of the active window.
    virtual std::optional<RunningApp> frontmostApp() = 0;
    // Its process alone, for a caller that needs no more of it (a snap key, whose
    // move waits for this): a platform may answer it without naming the app.
    virtual std::optional<Pid> frontmostAppPid() {
        auto front = frontmostApp();
        return front ? std::optional<Pid>(front->pid) : std::nullopt;
    }
    virtual QImage icon(Pid pid, int preferredSize) = 0;
    // Raises the application's topmost window. False when it has none.
    virtual bool activate(Pid pid) = 0;
    // Starts an application from its desktop entry (never through a shell).
    // The id is looked up as currentAppId does.
    virtual bool launch(const QString& bundleId) = 0;
    // The id a saved app id stands for now: the id of the desktop entry it
    // names (by id, StartupWMClass or the program its Exec runs), else itself.
    // An app saved under its window's class before its entry could be found
    // is then the same app as the running one that has the entry.
    virtual QString currentAppId(const QString& savedAppId) = 0;
    // This process.
    virtual Pid ownPid() = 0;
    // Whether the application's process has ended (or its pid now belongs to
    // another process).
    virtual bool isTerminated(const RunningApp& app) = 0;

signals:
    // Another application (or this one) became frontmost; once per change of app.
    void activated(const kelo::platform::RunningApp& app);
};

} // namespace kelo::platform
