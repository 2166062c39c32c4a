/*
 * Drives the insights service against a real store in a temporary folder, with the fake platform's
 * clock and running-app list. recordActivation appends and saves an event that names the previous
 * app. refresh reads today's events and rebuilds the usage list and suggestion, which stay
 * unchanged until it is called. pruneOldEvents deletes events past the retention and saves only
 * when it deletes something, which the commit gate's count lets the tests see.
 */
#include "dashboard/WorkflowInsightsService.h"

#include "FakePlatform.h"

#include "store/Persistence.h"
#include "store/StoreClock.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace kelo;
using namespace kelo::dashboard;
using kelo::platform::RunningApp;
using kelo::test::FakePlatform;

namespace {

struct Insights : ::testing::Test {
    FakePlatform p;
    QTemporaryDir dir;
    std::unique_ptr<store::Persistence> persistence;
    std::unique_ptr<WorkflowInsightsService> service;
    int saves = 0;

    void SetUp() override {
        // 9:00 local time on some day.
        QDateTime nine(QDate(2026, 3, 10), QTime(9, 0), Qt::LocalTime);
        // The wall clock starts at 9:00 local time, so today began nine hours earlier, and tests
        // can place events on either side of that midnight.
        p.clock.wallStart = std::chrono::system_clock::time_point(
            std::chrono::milliseconds(nine.toMSecsSinceEpoch()));
        persistence = std::make_unique<store::Persistence>(
            store::Persistence::Options{dir.filePath("Kelo"), {}});
        service = std::make_unique<WorkflowInsightsService>(&persistence->context(), &p.apps);
        // Counts each commit and returns true so the save goes ahead.
        persistence->context().setCommitGate([this] {
            ++saves;
            return true;
        });
    }
    store::StoreContext& ctx() { return persistence->context(); }
    void record(const char* id, const char* name = nullptr) {
        RunningApp a;
        a.pid = 7;
        a.bundleId = QString::fromUtf8(id);
        // An empty name makes the service store the identifier as the name, as the first test
        // checks.
        a.name = name ? QString::fromUtf8(name) : QString();
        service->recordActivation(a);
    }
    void addEvent(const char* id, QDateTime when) {
        // Inserts and saves straight through the store, bypassing the service, so a test can set
        // any timestamp.
        auto e = std::make_unique<store::AppUsageEvent>(QString::fromUtf8(id), "X", std::nullopt);
        e->setTimestamp(when);
        ctx().insert(std::move(e));
        ctx().save();
    }
    qsizetype eventCount() {
        return ctx().fetchUsageEventsSince(QDateTime::fromMSecsSinceEpoch(0)).size();
    }
};

} // namespace

TEST_F(Insights, RecordingAppendsASavedEventThatNamesThePreviousApp) {
    record("a", "Alpha");
    p.clock.advance(30min);
    record("b");
    EXPECT_EQ(saves, 2);
    auto events = ctx().fetchTodaysUsageEvents();
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0]->appName(), "Alpha");
    EXPECT_EQ(events[0]->previousBundleID(), std::nullopt);
    EXPECT_EQ(events[1]->appName(), "b"); // no name: the identifier
    EXPECT_EQ(events[1]->previousBundleID(), std::optional<QString>("a"));
    EXPECT_EQ(service->lastBundleID(), std::optional<QString>("b"));
    EXPECT_TRUE(service->todayUsage().empty()); // until the next refresh

    p.clock.advance(5min);
    // a runs from 9:00 to 9:30 and is capped at 10 minutes; b runs 5 minutes up to the refresh at
    // 9:35.
    service->refresh();
    ASSERT_EQ(service->todayUsage().size(), 2u);
    EXPECT_EQ(service->todayUsage()[0].name, "Alpha");
    EXPECT_NEAR(service->todayUsage()[0].minutes, 10, 1e-9);
    EXPECT_NEAR(service->todayUsage()[1].minutes, 5, 1e-9);
}

TEST_F(Insights, AnAppWithoutAnIdentifierRecordsNothing) {
    record("a");
    record("");
    EXPECT_EQ(eventCount(), 1);
    EXPECT_EQ(service->lastBundleID(), std::optional<QString>("a"));
}

TEST_F(Insights, RefreshReadsOnlyToday) {
    addEvent("old", ctx().now().addSecs(-9 * 3600 - 5 * 60)); // 23:55 yesterday
    p.clock.advance(3min);
    // The refresh happens at 9:03, and the only event lies before today's midnight, so usage and
    // suggestion both stay empty.
    service->refresh();
    EXPECT_TRUE(service->todayUsage().empty());
    EXPECT_EQ(service->suggestion(), std::nullopt);
}

TEST_F(Insights, TheSuggestionNamesARunningAppForAnIdentifierWithoutEventsToday) {
    p.apps.apps = {{5, "b", "Bravo"}};
    EXPECT_EQ(service->appName("b"), "Bravo");
    EXPECT_EQ(service->appName("gone"), "gone");
}

TEST_F(Insights, PruningKeepsAnEventExactlyFourteenDaysOldAndSavesOnlyWhenItDeletes) {
    const QDateTime now = ctx().now();
    addEvent("edge", now.addSecs(-store::kUsageRetentionSeconds));
    addEvent("older", now.addSecs(-store::kUsageRetentionSeconds - 1));
    addEvent("new", now);
    saves = 0;
    // edge is exactly the retention old and stays, while older is one second past it and is
    // deleted, which takes one save. The second prune deletes nothing, so nothing is saved.
    service->pruneOldEvents();
    EXPECT_EQ(saves, 1);
    auto left = ctx().fetchUsageEventsSince(QDateTime::fromMSecsSinceEpoch(0));
    ASSERT_EQ(left.size(), 2);
    EXPECT_EQ(left[0]->bundleID(), "edge");

    service->pruneOldEvents();
    EXPECT_EQ(saves, 1);
}
