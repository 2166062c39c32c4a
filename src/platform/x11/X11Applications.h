#pragma once

#include "platform/Applications.h"
#include "platform/x11/AppActivationFilter.h"
#include "platform/x11/AppIdentity.h"
#include "platform/x11/X11WindowSystem.h"

namespace kelo::platform::x11 {

// Running applications as the processes that own managed client windows, named
// and identified through their desktop entries.
class X11Applications final : public Applications {
    Q_OBJECT
public:
    X11Applications(X11WindowSystem& windows, AppIdentityResolver& identity,
                    QObject* parent = nullptr);

    std::vector<RunningApp> runningApps() override;
    std::optional<RunningApp> app(Pid pid) override;
    std::optional<RunningApp> frontmostApp() override;
    std::optional<Pid> frontmostAppPid() override;
    QImage icon(Pid pid, int preferredSize) override;
    bool activate(Pid pid) override;
    bool launch(const QString& bundleId) override;
    QString currentAppId(const QString& savedAppId) override;
    Pid ownPid() override;
    bool isTerminated(const RunningApp& app) override;

private:
    struct Found {
        RunningApp app;
        AppIdentity identity;
        std::vector<xcb_window_t> windows; // front to back
    };
    // The apps of the listed windows, front to back; with `only`, that process's
    // alone, so that asking for one app names and dates no other.
    std::vector<Found> collect(std::optional<Pid> only = std::nullopt);
    void onActiveWindowChanged(WindowId window);

    X11WindowSystem& windows_;
    AppIdentityResolver& identity_;
    AppActivationFilter activations_;
};

} // namespace kelo::platform::x11
