/*
 * Drives the real X11 platform against a private desktop to check how it launches and tracks
 * applications. The first test writes a desktop entry into a scratch XDG data directory and
 * launches it by id. It then finds the running app, its one window and that window's entry in the
 * window listing. The second test opens a plain client and follows its app record from first sight
 * to the process's end, using pid and start time together as the app's identity.
 */
#include "X11Fixture.h"

#include <QDir>
#include <QFile>
#include <algorithm>

using namespace kelo;
using namespace kelo::e2e;
using namespace kelo::test;

using X11ApplicationsE2E = X11Fixture;

TEST_F(X11ApplicationsE2E, LaunchesFromTheDesktopEntryAndNamesTheAppByIt) {
    // An installed application whose Exec needs quoting and carries field codes.
    QString data = desktop->scratchDir() + "/data";
    ASSERT_TRUE(QDir().mkpath(data + "/applications"));
    QFile entry(data + "/applications/org.example.Launched.desktop");
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Launched App\n"
                "Exec=" KELO_TEST_CLIENT " --title \"Launched window\" --class LaunchedClass %U\n"
                "StartupWMClass=LaunchedClass\n");
    entry.close();
    // XDG_DATA_DIRS points at a directory nothing creates, so only the scratch entry can answer
    // for the ids launched below.
    ScopedEnv xdg({{"XDG_DATA_HOME", data}, {"XDG_DATA_DIRS", data + "/none"}});
    auto conn = platform::x11::XcbConnection::open();
    ASSERT_TRUE(conn);
    // Built here, after the XDG variables are set, and with a config file apart from the fixture's
    // Kelo.conf.
    platform::x11::X11Platform own(std::move(conn), desktop->scratchDir() + "/own.conf");
    auto& apps = own.applications();

    // No entry with this id exists, so the launch reports failure.
    EXPECT_FALSE(apps.launch("org.example.Missing"));
    ASSERT_TRUE(apps.launch("org.example.Launched"));
    std::optional<platform::RunningApp> launched;
    // Polls for up to 10 seconds, keeping the match so it can be read afterwards.
    EXPECT_TRUE(waitUntil(
        [&] {
            for (const auto& a : apps.runningApps())
                if (a.bundleId == "org.example.Launched")
                    launched = a;
            return launched.has_value();
        },
        std::chrono::seconds(10)));
    ASSERT_TRUE(launched);
    // The bundle id matched above is the entry's id, not its StartupWMClass, and the name comes
    // from the entry's Name key.
    EXPECT_EQ(launched->name, "Launched App");
    EXPECT_TRUE(launched->isRegular);
    auto windows = own.windows().windowsOfProcess(launched->pid);
    ASSERT_EQ(windows.size(), 1u);
    // The title arrives intact only if the quoted --title argument survived parsing of the Exec
    // line.
    EXPECT_EQ(own.windows().title(windows[0]), "Launched window");
    // openbox lists a window before it maps it; the on-screen listing follows.
    EXPECT_TRUE(waitUntil([&] {
        auto list = own.windows().windowList();
        return list && std::any_of(list->begin(), list->end(), [&](const auto& e) {
                   return e.number == windows[0] && e.ownerName == "Launched App";
               });
    }));
    // The launched client ends with the desktop's X server.
}

TEST_F(X11ApplicationsE2E, AnAppIsItsProcessAndEndsWithIt) {
    auto& apps = platform->applications();
    ClientOptions o;
    o.title = "First";
    o.wmClass = "FirstApp";
    auto first = openClient(o);
    ASSERT_TRUE(first);
    std::optional<platform::RunningApp> app;
    ASSERT_TRUE(waitUntil([&] {
        // app() gives nothing until the platform has seen the pid, so it is retried.
        app = apps.app(first->pid());
        return app.has_value();
    }));
    // With no desktop entry, the bundle id is the WM_CLASS the client was given.
    EXPECT_EQ(app->bundleId, "FirstApp");
    EXPECT_NE(app->startTime, 0u);
    EXPECT_FALSE(apps.isTerminated(*app));

    // A pid now owned by another process is not the app that had it.
    platform::RunningApp reused = *app;
    // The same pid with any other start time counts as ended, even while the original process
    // still runs.
    reused.startTime += 1;
    EXPECT_TRUE(apps.isTerminated(reused));
    first->kill();
    EXPECT_TRUE(waitUntil([&] { return apps.isTerminated(*app); }));
}
