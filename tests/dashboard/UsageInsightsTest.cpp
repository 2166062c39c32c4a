/*
 * Checks the two pure computations of usage insights on hand-built records. computeTodayUsage
 * credits the time from each event to the next, and from the last event to now, to the earlier
 * event's app, at most ten minutes a gap. It then sorts apps by minutes, then by identifier.
 * computeSuggestion counts switches per pair of apps in either direction and needs six to suggest;
 * it names the pair from its first switch or through the look-up function it is given.
 */
#include "dashboard/UsageInsights.h"

#include <gtest/gtest.h>

using namespace kelo::dashboard;

namespace {

constexpr std::int64_t kMinute = 60'000;

// Minutes after 9:00 of some day.
std::int64_t at(double minutes) {
    // Timestamps are plain milliseconds, so at(0) is 9 * 60 * 60000 = 32400000.
    return std::int64_t(9 * 60 * kMinute + minutes * kMinute);
}

UsageRecord event(const char* id, double minutes, std::optional<QString> previous = {}) {
    // The display name is the identifier in upper case, which lets the tests check names against
    // their identifiers.
    return {QString::fromUtf8(id), QString::fromUtf8(id).toUpper(), at(minutes), previous};
}

// The look-up prefixes its result, so a name that came from it differs from any name taken from an
// event.
QString noName(const QString& id) {
    return QStringLiteral("looked up ") + id;
}

// Switches between two apps, starting from `from`, `count` times.
std::vector<UsageRecord> switches(const char* from, const char* to, int count, double start = 0) {
    // Makes count + 1 events a minute apart, and each event after the first names the other app as
    // previous. For count 2: a at 0, b at 1 after a, a at 2 after b.
    std::vector<UsageRecord> out;
    out.push_back(event(from, start));
    const char* ids[2] = {from, to};
    for (int i = 1; i <= count; ++i)
        out.push_back(event(ids[i % 2], start + i, QString::fromUtf8(ids[(i + 1) % 2])));
    return out;
}

} // namespace

TEST(TodayUsage, CreditsEachGapToTheAppBeforeItCappedAtTenMinutes) {
    struct Case {
        const char* name;
        std::vector<UsageRecord> events;
        double now;
        std::vector<std::pair<QString, double>> expected;
    };
    // In gaps add up per app, a gets 4 + 2 = 6, and b's 14 minutes to now are capped at 10. In the
    // stepped-back case, the -5 gap from a to b counts as 0, yet a is still listed.
    const std::vector<Case> cases = {
        {"none", {}, 35, {}},
        {"one event three minutes ago", {event("a", 32)}, 35, {{"a", 3}}},
        {"a long gap is capped", {event("a", 0), event("b", 30)}, 35, {{"a", 10}, {"b", 5}}},
        {"gaps add up per app",
         {event("a", 0), event("a", 4), event("b", 6)},
         20,
         {{"b", 10}, {"a", 6}}},
        {"a clock stepped back takes nothing away",
         {event("a", 10), event("b", 5)},
         8,
         {{"b", 3}, {"a", 0}}},
        {"equal minutes are ordered by name",
         {event("b", 0), event("a", 2)},
         4,
         {{"a", 2}, {"b", 2}}},
    };
    for (const Case& c : cases) {
        auto usage = UsageInsights::computeTodayUsage(c.events, at(c.now));
        ASSERT_EQ(usage.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < usage.size(); ++i) {
            EXPECT_EQ(usage[i].bundleID, c.expected[i].first) << c.name;
            EXPECT_NEAR(usage[i].minutes, c.expected[i].second, 1e-9) << c.name;
            EXPECT_EQ(usage[i].name, c.expected[i].first.toUpper()) << c.name;
        }
    }
}

TEST(TodayUsage, TheNameIsTheOneOfTheLatestEvent) {
    std::vector<UsageRecord> events = {event("a", 0), event("a", 1)};
    events[1].appName = "Renamed";
    auto usage = UsageInsights::computeTodayUsage(events, at(2));
    ASSERT_EQ(usage.size(), 1u);
    EXPECT_EQ(usage[0].name, "Renamed");
}

TEST(Suggestion, SixSwitchesInAnyDirectionMakeASuggestionFiveDoNot) {
    EXPECT_EQ(UsageInsights::computeSuggestion(switches("a", "b", 5), noName), std::nullopt);
    auto six = UsageInsights::computeSuggestion(switches("a", "b", 6), noName);
    ASSERT_TRUE(six);
    EXPECT_EQ(*six, (PairSuggestion{"A", "B", 6}));
}

TEST(Suggestion, NamesComeFromThePairsFirstSwitchOrALookUp) {
    // The first event names its previous app from an event of yesterday: looked up.
    auto events = switches("b", "a", 6);
    events.erase(events.begin());
    // Erasing the first event keeps all six switches, but the first switch now starts with a after
    // b and carries no name for b. So b's name comes from the look-up and a's from its event.
    auto s = UsageInsights::computeSuggestion(events, noName);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->firstName, "looked up b");
    EXPECT_EQ(s->secondName, "A");
}

TEST(Suggestion, ASwitchToTheSameAppCountsForNoPair) {
    std::vector<UsageRecord> events = switches("a", "b", 5);
    events.push_back(event("b", 10, QString("b")));
    EXPECT_EQ(UsageInsights::computeSuggestion(events, noName), std::nullopt);
}

TEST(Suggestion, OfEquallyFrequentPairsTheFirstToGetThereWins) {
    auto ab = switches("a", "b", 7, 0);
    auto cd = switches("c", "d", 7, 100);
    std::vector<UsageRecord> first = ab;
    first.insert(first.end(), cd.begin(), cd.end());
    std::vector<UsageRecord> second = cd;
    second.insert(second.end(), ab.begin(), ab.end());
    // With ab listed first the answer is A, and with cd first it is C, so the order in the list
    // breaks the tie, not the names.
    EXPECT_EQ(UsageInsights::computeSuggestion(first, noName)->firstName, "A");
    EXPECT_EQ(UsageInsights::computeSuggestion(second, noName)->firstName, "C");

    // A pair that later overtakes wins.
    first.push_back(event("d", 200, QString("c")));
    EXPECT_EQ(UsageInsights::computeSuggestion(first, noName)->switches, 8);
    EXPECT_EQ(UsageInsights::computeSuggestion(first, noName)->firstName, "C");
}

TEST(Suggestion, IdentifiersThatWouldJoinAlikeStayDistinctPairs) {
    // "a|b" + "c" and "a" + "b|c" must not share a count.
    std::vector<UsageRecord> events;
    for (int i = 0; i < 3; ++i) {
        events.push_back(event("c", i * 4, QString("a|b")));
        events.push_back(event("b|c", i * 4 + 1, QString("a")));
    }
    // Each pair has three switches; counted as one key they would make six and give a suggestion.
    EXPECT_EQ(UsageInsights::computeSuggestion(events, noName), std::nullopt);
}
