/*
 * Checks the insights and window-gap tile texts, and the DashboardFormatter that the tab views
 * call for battery, swap and window-count texts. Minutes, gaps and rows are tested over tables
 * that include zero, negative, NaN and infinite inputs.
 */
#include "dashboard/DashboardFormat.h"
#include "dashboard/DashboardFormatter.h"
#include "dashboard/InsightsTileModel.h"

#include <QVariantMap>

#include <gtest/gtest.h>

#include <limits>

using namespace kelo::dashboard;

namespace {

// Minutes are rounded to whole minutes once, before splitting into hours, so 59.6 becomes 60 and
// shows "1h 00m" rather than "60m". Likewise 1439.5 shows "24h 00m". Anything below 1, NaN
// included, shows "1m".
TEST(InsightsTile, MinutesRoundOnce) {
    const std::vector<std::pair<double, const char*>> cases = {
        {0, "1m"},           {-3, "1m"},
        {0.4, "1m"},         {1, "1m"},
        {45.6, "46m"},       {59, "59m"},
        {59.4, "59m"},       {59.6, "1h 00m"},
        {60, "1h 00m"},      {90, "1h 30m"},
        {119.7, "2h 00m"},   {125, "2h 05m"},
        {1439.5, "24h 00m"}, {std::numeric_limits<double>::quiet_NaN(), "1m"},
    };
    for (auto [m, text] : cases)
        EXPECT_EQ(formatMinutes(m), text) << m;
}

TEST(InsightsTile, TheTopThreeRowsAreScaledToTheLongest) {
    std::vector<AppUsage> usage = {
        {"a", "A", 30}, {"b", "B", 20}, {"c", "C", 10}, {"d", "D", 5}, {"e", "E", 1}};
    // Only three rows come back, and each row's progress is its minutes over the longest row's: 20
    // of 30 gives 2/3.
    auto rows = InsightsTileModel::rowsFor(usage);
    ASSERT_EQ(rows.size(), 3);
    const std::vector<double> shares = {1.0, 2.0 / 3.0, 1.0 / 3.0};
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(rows[i].toMap()["progress"].toDouble(), shares[std::size_t(i)]) << i;
    EXPECT_EQ(rows[0].toMap()["name"].toString(), "A");
    EXPECT_EQ(rows[0].toMap()["time"].toString(), "30m");

    // Below a minute the scale is 1: the bar shows its share of a minute.
    rows = InsightsTileModel::rowsFor({{"a", "A", 0.4}});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_DOUBLE_EQ(rows[0].toMap()["progress"].toDouble(), 0.4);
    EXPECT_EQ(rows[0].toMap()["time"].toString(), "1m");
    // An empty usage list gives no rows.
    EXPECT_TRUE(InsightsTileModel::rowsFor({}).isEmpty());
}

TEST(InsightsTile, TheSuggestionNamesTheSwitchersKeys) {
    EXPECT_EQ(InsightsTileModel::suggestionSentence({"Alpha", "Beta", 7},
                                                    QString::fromUtf8("Ctrl+Alt+Super+Space")),
              QString::fromUtf8(
                  "You've switched between Alpha and Beta 7× today — try Ctrl+Alt+Super+Space to "
                  "snap them side by side."));
    // Names that look like placeholders stay as they are.
    EXPECT_EQ(InsightsTileModel::suggestionSentence({"%2", "%1", 6}, "Ctrl+K"),
              QString::fromUtf8("You've switched between %2 and %1 6× today — try Ctrl+K to snap "
                                "them side by side."));
}

// The gap is clamped to 0..40 and its fraction dropped, so 8.9 shows "8 pt" and 55 or infinity
// shows "40 pt". Zero or less, and NaN, show "Off".
TEST(WindowGapTile, TextOfTheLimitedGap) {
    const std::vector<std::pair<double, const char*>> cases = {
        {0, "Off"},
        {8, "8 pt"},
        {8.9, "8 pt"},
        {40, "40 pt"},
        {55, "40 pt"},
        {-3, "Off"},
        {std::numeric_limits<double>::quiet_NaN(), "Off"},
        {std::numeric_limits<double>::infinity(), "40 pt"},
        {-std::numeric_limits<double>::infinity(), "Off"},
    };
    for (auto [g, text] : cases)
        EXPECT_EQ(windowGapText(g), text) << g;
    // The count word is not made singular for one window.
    EXPECT_EQ(windowCountText(1), "1 windows");
    EXPECT_EQ(windowCountText(3), "3 windows");
}

} // namespace

namespace {

// What the three tabs' tiles print for one sample, as the views ask for it.
TEST(TabTiles, TextsOfOneSample) {
    // The formatter keeps the free functions' thresholds: the icon steps at 20 % with charging
    // taking precedence, and zero or negative minutes give no remaining text.
    DashboardFormatter f;
    SystemStatus s;
    struct Battery {
        int percent;
        bool charging;
        const char* icon;
        const char* value;
    };
    for (const Battery& b :
         {Battery{19, false, "battery.25", "19%"}, Battery{20, false, "battery.75", "20%"},
          Battery{5, true, "bolt.fill", "5%"}}) {
        s.batteryPercent = b.percent;
        s.isCharging = b.charging;
        EXPECT_EQ(f.batteryIcon(s), b.icon) << b.percent;
        EXPECT_EQ(f.batteryValue(s), b.value) << b.percent;
    }
    for (auto [minutes, text] : std::vector<std::pair<qint64, const char*>>{
             {0, ""}, {-1, ""}, {59, "~59m left"}, {60, "~1h 0m left"}, {125, "~2h 5m left"}}) {
        s.batteryMinutesRemain = minutes;
        EXPECT_EQ(f.batteryRemaining(s), text) << minutes;
    }
    // Swap counts as present only with a nonzero total. The used amount may be zero.
    s.swapTotal = 0;
    EXPECT_FALSE(f.hasSwap(s));
    s.swapTotal = 2ull << 30;
    s.swapUsed = 0;
    EXPECT_TRUE(f.hasSwap(s));
    EXPECT_EQ(f.swapLine(s), "Swap  0 MB / 2.0 GB");
    EXPECT_EQ(f.windowCount(2), "2 windows");
}

} // namespace
