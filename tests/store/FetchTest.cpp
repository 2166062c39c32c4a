/*
 * Tests how the store's fetches order and filter records, each test using a fake platform and its
 * own temporary store folder. Clipboard items and workspaces must come back newest first in a
 * fixed tie order, both before and after a reopen. Today's usage events are bounded by local
 * midnight, which is checked across daylight-saving changes by swapping the process time zone.
 * Pruning must pick only events strictly older than a fixed fourteen-day span, and usage-event
 * fields must survive a save and reopen. Stores that need a fixed "now" are opened with a clock
 * lambda, while the others advance the fake platform clock between inserts.
 */
#include "StoreFixtures.h"

#include "FakePlatform.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace kelo;
using namespace kelo::store;
using test::StoreFolder;
using test::utc;

namespace {

// Sets the process time zone for one test and puts the old one back.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone)
        : old_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ")) {
        // tzset makes the C library reread TZ; without it, local-time conversions could keep using
        // the previous zone.
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone() {
        // Unsets TZ instead of writing back an empty value when it was absent before, so later
        // tests see the same environment.
        if (had_)
            qputenv("TZ", old_);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray old_;
    bool had_;
};

AppUsageEvent* addEvent(StoreContext& ctx, const QString& bundle, const QDateTime& at) {
    // The bundle string serves as both bundle ID and app name; the timestamp is then overwritten
    // so the test, not the clock, picks the time.
    auto* e = ctx.insert(std::make_unique<AppUsageEvent>(bundle, bundle, std::nullopt));
    e->setTimestamp(at);
    return e;
}

QStringList bundles(const QList<AppUsageEvent*>& events) {
    QStringList out;
    for (const auto* e : events)
        out << e->bundleID();
    return out;
}

} // namespace

TEST(Fetch, NewestFirstWithTiesBrokenByIdentifier) {
    test::FakePlatform platform;
    StoreFolder dir;
    auto store = dir.open();
    auto& ctx = store->context();
    const QDateTime t0 = utc("2026-02-01T10:00:00.000");
    // Inserted in this order; the times put "b" and "c" level.
    const std::pair<const char*, int> items[] = {{"a", 0}, {"b", 5}, {"c", 5}, {"d", 9}, {"e", 1}};
    for (const auto& [name, offset] : items) {
        auto* item = ctx.insert(std::make_unique<ClipboardItem>(
            ClipboardItem::Kind::Text, QString::fromLatin1(name), std::nullopt, QList<QByteArray>{},
            std::nullopt, std::nullopt));
        item->setCreatedAt(t0.addSecs(offset));
        auto* ws = ctx.insert(std::make_unique<Workspace>(QString::fromLatin1(name), "s"));
        ws->setCreatedAt(t0.addSecs(offset));
    }
    ASSERT_TRUE(ctx.save());
    // Pass 0 reads the store right after the save; pass 1 reads it after a reopen, so the order
    // must not depend on in-memory state.
    for (int pass = 0; pass < 2; ++pass) {
        QStringList texts, names;
        for (auto* item : store->context().fetchClipboardItems())
            texts << *item->text();
        for (auto* ws : store->context().fetchWorkspaces())
            names << ws->name();
        // Offsets 9, 5, 5, 1, 0 give d, then the tied pair, then e and a; the tie puts c ahead of
        // b although b was inserted first.
        EXPECT_EQ(texts, QStringList({"d", "c", "b", "e", "a"}));
        EXPECT_EQ(names, QStringList({"d", "c", "b", "e", "a"}));
        // The same order after reopening.
        store.reset();
        store = dir.open();
    }
}

TEST(Fetch, MovingCreatedAtReordersTheHistory) {
    test::FakePlatform platform;
    StoreFolder dir;
    auto store = dir.open();
    auto& ctx = store->context();
    auto* first = ctx.insert(std::make_unique<ClipboardItem>());
    // A one-second step gives the two items distinct creation times, so this order does not hinge
    // on the tie rule.
    platform.clock.advance(std::chrono::seconds(1));
    auto* second = ctx.insert(std::make_unique<ClipboardItem>());
    // No save has happened, so unsaved inserts must already come back in order.
    ASSERT_EQ(ctx.fetchClipboardItems(), (QList<ClipboardItem*>{second, first}));
    platform.clock.advance(std::chrono::seconds(1));
    // ctx.now() is one second later than second's creation time, so first moves to the front.
    first->setCreatedAt(ctx.now());
    EXPECT_EQ(ctx.fetchClipboardItems(), (QList<ClipboardItem*>{first, second}));
}

TEST(Fetch, TodaysEventsStartAtLocalMidnightAcrossDaylightSavingChanges) {
    const struct {
        const char* zone;
        const char* now;
        const char* startOfDay;
    } cases[] = {
        // The day clocks go forward: midnight was still winter time.
        {"Europe/Berlin", "2026-03-29T10:00:00.000", "2026-03-28T23:00:00.000"},
        // Before the jump on that day.
        {"Europe/Berlin", "2026-03-29T00:30:00.000", "2026-03-28T23:00:00.000"},
        // The day after: summer time midnight.
        {"Europe/Berlin", "2026-03-30T08:00:00.000", "2026-03-29T22:00:00.000"},
        // The day clocks go back: midnight was summer time, the day has 25 hours.
        {"Europe/Berlin", "2026-10-25T22:59:59.999", "2026-10-24T22:00:00.000"},
        {"Europe/Berlin", "2026-10-25T23:00:00.001", "2026-10-25T23:00:00.000"},
        // Clocks jumped from 00:00 to 01:00: the day starts at 01:00.
        {"America/Sao_Paulo", "2018-11-04T15:00:00.000", "2018-11-04T03:00:00.000"},
        {"UTC", "2026-06-01T00:00:00.001", "2026-06-01T00:00:00.000"},
    };
    for (const auto& c : cases) {
        ScopedTimeZone zone(c.zone);
        test::FakePlatform platform;
        StoreFolder dir;
        const QDateTime now = utc(c.now);
        const QDateTime start = utc(c.startOfDay);
        // A fixed clock makes "today" depend only on this case's instant.
        auto store = dir.open([now] { return now; });
        // Example: Berlin 2026-10-25T22:59:59.999Z is 23:59:59.999 winter time on the 25th; that
        // day's midnight was still summer time (UTC+2), so the start is 22:00Z on the 24th.
        EXPECT_EQ(startOfDay(now), start) << c.zone << " " << c.now;

        auto& ctx = store->context();
        addEvent(ctx, "now", now);
        // One millisecond before the start must be left out, while both events exactly at the
        // start are included; the expected list runs oldest first.
        addEvent(ctx, "yesterday", start.addMSecs(-1));
        addEvent(ctx, "midnight", start);
        addEvent(ctx, "midnight-too", start);
        ASSERT_TRUE(ctx.save());
        EXPECT_EQ(bundles(ctx.fetchTodaysUsageEvents()),
                  QStringList({"midnight", "midnight-too", "now"}))
            << c.zone << " " << c.now;
    }
}

TEST(Fetch, PruneTakesEventsStrictlyOlderThanFourteenDays) {
    ScopedTimeZone zone("Europe/Berlin");
    test::FakePlatform platform;
    StoreFolder dir;
    // Fourteen days back crosses the change to summer time on 29 March.
    const QDateTime now = utc("2026-04-05T10:00:00.000");
    const QDateTime cutoff = utc("2026-03-22T10:00:00.000");
    // Now is 12:00 summer time; the cutoff is 336 hours earlier, at 10:00Z, which is 11:00 winter
    // time on 22 March.
    ASSERT_EQ(pruneCutoff(now), cutoff);
    auto store = dir.open([now] { return now; });
    auto& ctx = store->context();
    // An event exactly at the cutoff is kept, while one just a millisecond older is pruned.
    addEvent(ctx, "exactly14days", cutoff);
    addEvent(ctx, "oneSecondOlder", cutoff.addSecs(-1));
    addEvent(ctx, "oneMsOlder", cutoff.addMSecs(-1));
    // Same wall-clock time 14 calendar days ago is only 13 d 23 h ago.
    addEvent(ctx, "sameWallClock", utc("2026-03-22T11:00:00.000"));
    addEvent(ctx, "lastMonth", utc("2026-03-01T00:00:00.000"));
    addEvent(ctx, "recent", now);
    ASSERT_TRUE(ctx.save());

    const auto doomed = ctx.fetchUsageEventsToPrune();
    QStringList names = bundles(doomed);
    // Sorted before comparing, since only which events are picked is checked, not their order.
    names.sort();
    EXPECT_EQ(names, QStringList({"lastMonth", "oneMsOlder", "oneSecondOlder"}));
    for (auto* e : doomed)
        ctx.remove(e);
    ASSERT_TRUE(ctx.save());
    store.reset();
    store = dir.open([now] { return now; });
    // After the removal and a reopen nothing is left to prune, and a fetch from the epoch returns
    // the kept events oldest first.
    EXPECT_TRUE(store->context().fetchUsageEventsToPrune().isEmpty());
    EXPECT_EQ(bundles(store->context().fetchUsageEventsSince(QDateTime::fromMSecsSinceEpoch(0))),
              QStringList({"exactly14days", "sameWallClock", "recent"}));
}

TEST(Fetch, UsageEventFieldsRoundTrip) {
    test::FakePlatform platform;
    StoreFolder dir;
    {
        auto store = dir.open();
        store->context().insert(std::make_unique<AppUsageEvent>("org.a", "A", std::nullopt));
        // 250 ms between the inserts checks that millisecond precision survives the save.
        platform.clock.advance(std::chrono::milliseconds(250));
        store->context().insert(
            std::make_unique<AppUsageEvent>("org.b", "", QStringLiteral("org.a")));
        ASSERT_TRUE(store->context().save());
    }
    auto store = dir.open();
    const auto events = store->context().fetchUsageEventsSince(QDateTime::fromMSecsSinceEpoch(0));
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0]->bundleID(), "org.a");
    EXPECT_EQ(events[0]->appName(), "A");
    EXPECT_EQ(events[0]->previousBundleID(), std::nullopt);
    EXPECT_EQ(events[1]->appName(), "");
    EXPECT_EQ(events[1]->previousBundleID(), QStringLiteral("org.a"));
    EXPECT_EQ(events[0]->timestamp().msecsTo(events[1]->timestamp()), 250);
    // The first insert came before any clock advance, so it carries the fake clock's starting wall
    // time.
    EXPECT_EQ(events[0]->timestamp(), fromTimePoint(platform.clock.wallStart));
}
