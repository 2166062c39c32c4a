/*
 * Checks the dashboard's text formatting and widget geometry helpers against tables of inputs and
 * expected texts, including boundary, negative, NaN and infinite inputs. Each table row is checked
 * in a loop that streams its input on failure, so a failing row names itself. The locale test
 * switches both Qt's default locale and the C library's locale to German, then restores both
 * before it can skip, so the tests after it run in the C locale.
 */
#include "dashboard/DashboardFormat.h"
#include "dashboard/PopoverTab.h"
#include "dashboard/WidgetMath.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

using namespace kelo::dashboard;

TEST(DashboardFormat, BytesAndRatesAtTheirBoundaries) {
    // Binary gigabytes: 9.99 GiB shows "10.0 GB" because one decimal is kept below 10 GiB and it
    // rounds up, while from 10 GiB whole numbers are shown.
    const double GiB = 1073741824.0;
    struct {
        double bytes;
        const char* text;
    } bytes[] = {{0, "0.0 GB"},
                 {5 * GiB, "5.0 GB"},
                 {9.99 * GiB, "10.0 GB"},
                 {10 * GiB, "10 GB"},
                 {16 * GiB, "16 GB"}};
    for (const auto& c : bytes)
        EXPECT_EQ(formatBytes(std::uint64_t(c.bytes)).toStdString(), c.text) << c.bytes;

    // Rates step by 1024. Bytes are shown whole, so 1023.9 rounds to "1024 B/s". Kilobytes are
    // whole too, so 1048575 (1023.999 KB) shows "1024 KB/s". From 1 MB one decimal is kept, and
    // NaN reads as zero.
    struct {
        double rate;
        const char* text;
    } rates[] = {{0, "0 B/s"},
                 {1023.9, "1024 B/s"},
                 {1024, "1 KB/s"},
                 {1048575, "1024 KB/s"},
                 {1048576, "1.0 MB/s"},
                 {GiB, "1.0 GB/s"},
                 {std::numeric_limits<double>::quiet_NaN(), "0 B/s"}};
    for (const auto& c : rates)
        EXPECT_EQ(formatRate(c.rate).toStdString(), c.text) << c.rate;
}

// Under a day, minutes are padded to two digits. From 86400 s, days appear and nothing is padded.
// A negative time shows as zero.
TEST(DashboardFormat, UptimeTexts) {
    struct {
        double seconds;
        const char* text;
    } cases[] = {{59, "0h 00m"},      {3725, "1h 02m"},    {86399, "23h 59m"},
                 {86400, "1d 0h 0m"}, {90061, "1d 1h 1m"}, {3 * 86400 + 4 * 3600 + 420, "3d 4h 7m"},
                 {3725.9, "1h 02m"},  {-5, "0h 00m"}};
    for (const auto& c : cases)
        EXPECT_EQ(uptimeText(c.seconds).toStdString(), c.text) << c.seconds;
}

TEST(DashboardFormat, HostLineIsTheNameUpToItsFirstDot) {
    EXPECT_EQ(hostLine("MacBook-Pro.local"), "MacBook-Pro");
    EXPECT_EQ(hostLine("studio.example.org"), "studio");
    EXPECT_EQ(hostLine("workstation"), "workstation");
    EXPECT_EQ(hostLine(""), "");
}

TEST(DashboardFormat, TileTexts) {
    EXPECT_EQ(percentOneDecimal(7.26), "7.3%");
    EXPECT_EQ(wholeNumber(7.26), "7");
    EXPECT_EQ(percentOneDecimal(std::numeric_limits<double>::infinity()), "0.0%");
    EXPECT_EQ(batteryRemainingText(59), "~59m left");
    EXPECT_EQ(batteryRemainingText(60), "~1h 0m left");
    EXPECT_EQ(batteryRemainingText(125), "~2h 5m left");
    EXPECT_EQ(batteryRemainingText(0), "");
    EXPECT_EQ(batteryRemainingText(-1), "");
    EXPECT_EQ(swapLine(0, 2ull << 30), "Swap  0 MB / 2.0 GB");
    EXPECT_EQ(swapLine(512ull << 20, 2ull << 30), "Swap  512 MB / 2.0 GB");
    // The icon steps at 20 %, so 19 still gets the low icon. Charging wins over any percentage.
    SystemStatus s;
    s.batteryPercent = 19;
    EXPECT_EQ(batteryIcon(s), "battery.25");
    s.batteryPercent = 20;
    EXPECT_EQ(batteryIcon(s), "battery.75");
    s.isCharging = true;
    EXPECT_EQ(batteryIcon(s), "bolt.fill");
    // A default-constructed status gives a used fraction of 0 for both memory and disk.
    EXPECT_EQ(memoryUsedFraction(SystemStatus{}), 0);
    EXPECT_EQ(diskUsedFraction(SystemStatus{}), 0);
}

TEST(DashboardFormat, NumbersIgnoreTheUsersLocale) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Where the machine has a German locale, the C library uses it too.
    const char* before = std::setlocale(LC_ALL, nullptr);
    // The pointer setlocale returns may be overwritten by its next call, so the name is copied
    // before switching.
    std::string saved = before ? before : "C";
    // This succeeds only where that locale is installed. Otherwise only Qt's default is German for
    // the checks below.
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    EXPECT_EQ(percentOneDecimal(7.26), "7.3%");
    EXPECT_EQ(formatRate(1.5 * 1048576), "1.5 MB/s");
    EXPECT_EQ(formatBytes(5ull << 30), "5.0 GB");
    // Both locales are restored before the skip, because GTEST_SKIP returns from the test body.
    std::setlocale(LC_ALL, saved.c_str());
    QLocale::setDefault(QLocale::c());
    // Without the C library's German locale only Qt's half was tried: say so.
    if (!german)
        GTEST_SKIP() << "no de_DE.UTF-8 locale here (the build compiles one where the "
                        "system has localedef and its sources); the C library's half was not tried";
}

// Parsing is exact and case-sensitive, with no trimming. The productivity tab's title is
// "Workspace".
TEST(PopoverTabs, OnlyTheThreeRawTextsParse) {
    EXPECT_EQ(popoverTabFromRaw("overview"), PopoverTab::overview);
    EXPECT_EQ(popoverTabFromRaw("system"), PopoverTab::system);
    EXPECT_EQ(popoverTabFromRaw("productivity"), PopoverTab::productivity);
    for (const char* bad : {"Productivity", "", "workspace", " system", "Overview"})
        EXPECT_EQ(popoverTabFromRaw(bad), std::nullopt) << bad;
    EXPECT_EQ(title(PopoverTab::productivity), "Workspace");
}

// Progress is clamped to 0..1, with NaN counting as 0, before scaling: a track of 100 at 1.7 gives
// 100, and the accent bar never drops below 4. Core bars take a percentage of the height, 50 % of
// 22 being 11, with a floor of 2.
TEST(WidgetMath, SizesStayInsideTheirTracks) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct {
        double progress, width;
    } bars[] = {{0, 4}, {0.5, 50}, {1.7, 100}, {-0.3, 4}, {nan, 4}};
    for (const auto& c : bars)
        EXPECT_DOUBLE_EQ(widgets::accentBarWidth(100, c.progress), c.width) << c.progress;
    EXPECT_DOUBLE_EQ(widgets::clampedProgress(1.2), 1.0);
    EXPECT_DOUBLE_EQ(widgets::clampedProgress(-0.3), 0.0);
    EXPECT_DOUBLE_EQ(widgets::clampedProgress(nan), 0.0);
    EXPECT_DOUBLE_EQ(widgets::coreBarHeight(22, 0), 2);
    EXPECT_DOUBLE_EQ(widgets::coreBarHeight(22, 50), 11);
    EXPECT_DOUBLE_EQ(widgets::coreBarHeight(22, 150), 22);
    EXPECT_DOUBLE_EQ(widgets::coreBarHeight(22, nan), 2);
    EXPECT_DOUBLE_EQ(widgets::memorySegmentWidth(200, 0, 0), 0);
    EXPECT_DOUBLE_EQ(widgets::memorySegmentWidth(200, 8, 8), 200);
    EXPECT_DOUBLE_EQ(widgets::memorySegmentWidth(200, 3, 0), 600); // total 0 divides by 1
    // A NaN used value gives an empty segment.
    EXPECT_DOUBLE_EQ(widgets::memorySegmentWidth(200, nan, 8), 0);
}
