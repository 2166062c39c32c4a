/*
 * Unit tests for the recent-apps list that HUDState keeps and AppActivationObserver feeds from a
 * FakePlatform. The fixture fills the fake with apps 1 to 8 plus kelo's own process, then starts
 * the observer. Outside activations move an app to the front, and each one is recorded through the
 * callback. The tests cover the cap of six, pruning, search filtering and seeding from the running
 * apps.
 */
#include "switching/RecentApps.h"

#include "FakePlatform.h"

#include <gtest/gtest.h>

using namespace kelo;
using namespace kelo::switching;
using kelo::platform::RunningApp;
using kelo::test::FakePlatform;

namespace {

// bundleId is the lowercased name, and regular defaults to true so that seed tests can add a
// non-regular app.
RunningApp app(platform::Pid pid, QString name, bool regular = true) {
    RunningApp a;
    a.pid = pid;
    a.bundleId = name.toLower();
    a.name = name;
    a.isRegular = regular;
    return a;
}

std::vector<platform::Pid> pids(const std::vector<RunningApp>& apps) {
    std::vector<platform::Pid> out;
    for (const auto& a : apps)
        out.push_back(a.pid);
    return out;
}

// Members are built in declaration order, so state and recorded exist before the observer that
// takes them.
struct Recent : ::testing::Test {
    FakePlatform p;
    HUDState state{&p.apps};
    std::vector<platform::Pid> recorded;
    AppActivationObserver observer{p.apps, state,
                                   [this](const RunningApp& a) { recorded.push_back(a.pid); }};

    void SetUp() override {
        for (int pid = 1; pid <= 8; ++pid)
            p.apps.apps.push_back(app(pid, QStringLiteral("App%1").arg(pid)));
        p.apps.apps.push_back(app(p.apps.ownProcess, "Kelo"));
        observer.start();
    }
    void activate(platform::Pid pid) { p.apps.activateFromOutside(pid); }
};

} // namespace

TEST_F(Recent, ActivationsGoToTheFrontOncePerProcessAndTheSeventhDropsTheOldest) {
    for (int pid : {1, 2, 3})
        activate(pid);
    EXPECT_EQ(pids(state.recentApps()), (std::vector<platform::Pid>{3, 2, 1}));
    activate(1);
    // A repeat activation moves pid 1 to the front without adding a second entry.
    EXPECT_EQ(pids(state.recentApps()), (std::vector<platform::Pid>{1, 3, 2}));
    for (int pid : {4, 5, 6, 7})
        activate(pid);
    // Seven distinct apps have been activated, so the list keeps six and drops pid 2, the oldest.
    EXPECT_EQ(pids(state.recentApps()), (std::vector<platform::Pid>{7, 6, 5, 4, 1, 3}));
    // The callback records every activation, the repeated 1 too.
    EXPECT_EQ(recorded, (std::vector<platform::Pid>{1, 2, 3, 1, 4, 5, 6, 7}));
}

TEST_F(Recent, KelosOwnActivationsAreNeitherListedNorRecorded) {
    activate(1);
    activate(2);
    int notified = 0;
    // The slot is connected only after the first two activations, so only kelo's own activation
    // could count.
    QObject::connect(&state, &HUDState::recentAppsChanged, [&] { ++notified; });
    activate(p.apps.ownProcess);
    EXPECT_EQ(pids(state.recentApps()), (std::vector<platform::Pid>{2, 1}));
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(recorded, (std::vector<platform::Pid>{1, 2}));
}

TEST_F(Recent, AnActivationFirstPrunesTheAppsThatEnded) {
    activate(1);
    activate(2);
    activate(3);
    p.apps.terminated = {2};
    // Still listed until the next prune, but never shown.
    EXPECT_EQ(state.recentApps().size(), 3u);
    // filteredApps hides the ended pid 2 while recentApps still holds it.
    EXPECT_EQ(pids(state.filteredApps()), (std::vector<platform::Pid>{3, 1}));
    activate(4);
    EXPECT_EQ(pids(state.recentApps()), (std::vector<platform::Pid>{4, 3, 1}));
}

TEST_F(Recent, AReusedPidIsANewApp) {
    activate(1);
    RunningApp reborn = app(1, "Other");
    // Pid 1 with a different startTime counts as a new app, so it replaces the old entry.
    reborn.startTime = 99;
    emit p.apps.activated(reborn);
    ASSERT_EQ(state.recentApps().size(), 1u);
    EXPECT_EQ(state.recentApps().front().name, "Other");
}

TEST_F(Recent, AStoppedObserverHearsNothing) {
    observer.stop();
    activate(1);
    EXPECT_TRUE(state.recentApps().empty());
    EXPECT_TRUE(recorded.empty());
}

TEST_F(Recent, TheQueryIsTrimmedOfSpacesAndTabsAndMatchesInsideNames) {
    state.setRecentApps({app(1, "Terminal"), app(2, "Files"), app(3, "")});
    struct Case {
        const char* query;
        std::vector<platform::Pid> found;
    };
    // An empty query matches all, even the empty name, matching ignores case, and only spaces and
    // tabs are trimmed.
    for (const Case& c : std::vector<Case>{{"", {1, 2, 3}},
                                           {" ter ", {1}},
                                           {"\tTER\t", {1}},
                                           {"min", {1}},
                                           {"i", {1, 2}},
                                           {"ter\n", {}},
                                           {"xyz", {}}}) {
        state.setSearchText(QString::fromUtf8(c.query));
        EXPECT_EQ(pids(state.filteredApps()), c.found) << c.query;
    }
    EXPECT_EQ(state.recentApps().size(), 3u); // filtering never changes the list
}

TEST_F(Recent, TheSeedTakesRegularAppsFrontmostFirstWithoutKeloAtMostSix) {
    p.apps.apps.insert(p.apps.apps.begin(), app(50, "Dock", false));
    p.apps.frontmostPid = 5;
    seedRecentApps(state, p.apps);
    // Frontmost 5 comes first, then system order 1, 2, 3, 4, 6; Dock, 7, 8 and kelo are left out.
    EXPECT_EQ(pids(state.recentApps()), (std::vector<platform::Pid>{5, 1, 2, 3, 4, 6}));
}

TEST_F(Recent, TheSeedKeepsTheSystemsOrderWhenTheFrontmostIsNotAmongThem) {
    // Keeps pids 1 to 3, which drops kelo's entry.
    p.apps.apps.resize(3);
    for (std::optional<platform::Pid> front :
         {std::optional<platform::Pid>{}, std::optional<platform::Pid>{p.apps.ownProcess}}) {
        p.apps.frontmostPid = front;
        seedRecentApps(state, p.apps);
        EXPECT_EQ(pids(state.recentApps()), (std::vector<platform::Pid>{1, 2, 3}));
    }
}
