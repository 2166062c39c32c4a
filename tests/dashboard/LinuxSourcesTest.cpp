// The host and backlight readers over fixture trees.

#include "FixtureTree.h"

#include "platform/linux/LinuxHostInfo.h"
#include "platform/linux/ProcSystemCounters.h"
#include "platform/linux/SysfsBacklight.h"

#include <gtest/gtest.h>

using namespace kelo;
using platform::LinuxHostInfo;
using platform::SysfsBacklight;

// Each case feeds raw os-release text straight to the parser. Double quotes, bare values, single
// quotes, comment lines and backslash-escaped quotes must all come out unquoted. Lines with no key
// or no usable field leave every field empty.
TEST(LinuxHostInfo, OsReleaseFields) {
    struct {
        const char* text;
        platform::OsRelease os;
    } cases[] = {
        {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n"
         "VERSION_ID=\"12\"\n",
         {"Debian GNU/Linux 12 (bookworm)", "Debian GNU/Linux", "12"}},
        {"NAME=Fedora\nVERSION_ID=40\n", {"", "Fedora", "40"}},
        {"# comment\nNAME='Arch Linux'\n", {"", "Arch Linux", ""}},
        {"PRETTY_NAME=\"Say \\\"hi\\\"\"\n", {"Say \"hi\"", "", ""}},
        {"garbage\n=\n", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinuxHostInfo::osReleaseFrom(LinuxHostInfo::parseOsRelease(c.text)), c.os)
            << c.text;

    // The host is built before any file exists below the fixture root, so each osRelease call must
    // read the files again rather than keep what it found at construction.
    test::FixtureTree tree;
    LinuxHostInfo host(tree.root());
    EXPECT_EQ(host.osRelease(), platform::OsRelease{});
    tree.write("usr/lib/os-release", "NAME=Debian\nVERSION_ID=12\n");
    EXPECT_EQ(host.osRelease(), (platform::OsRelease{"", "Debian", "12"}));
    // Once etc/os-release exists it replaces usr/lib/os-release outright: NAME and VERSION_ID from
    // the usr/lib copy are not merged in, so only PRETTY_NAME is set.
    tree.write("etc/os-release", "PRETTY_NAME=Kelo OS\n");
    EXPECT_EQ(host.osRelease(), (platform::OsRelease{"Kelo OS", "", ""}));
    EXPECT_GT(host.uptimeSeconds(), 0);
}

// Each SysfsBacklight made here sends its writes to a recorder that keeps the device name and raw
// value and answers sessionAnswers. Setting that to false makes the reader fall back to the
// brightness file.
struct Backlight : ::testing::Test {
    test::FixtureTree tree;
    std::vector<std::pair<QString, std::uint32_t>> sessionWrites;
    bool sessionAnswers = true;

    SysfsBacklight make() {
        return SysfsBacklight(tree.root(), [this](const QString& d, std::uint32_t v) {
            sessionWrites.push_back({d, v});
            return sessionAnswers;
        });
    }
    void device(const QString& name, const char* type, int max, int now) {
        QString dir = "sys/class/backlight/" + name + "/";
        tree.write(dir + "type", QByteArray(type) + "\n");
        tree.write(dir + "max_brightness", QByteArray::number(max) + "\n");
        tree.write(dir + "brightness", QByteArray::number(now) + "\n");
    }
};

TEST_F(Backlight, NoDeviceMeansNoBrightness) {
    auto b = make();
    EXPECT_EQ(b.brightness(), std::nullopt);
    EXPECT_FALSE(b.setBrightness(0.5));
    EXPECT_TRUE(sessionWrites.empty());
}

// The firmware device appears after make(), yet the next read uses it, so the device is chosen
// again on each call. Worked numbers: 9 of 10 gives 0.9, 40 of 100 gives 0.4, and 0.5 of 100 is
// sent as 50.
TEST_F(Backlight, FirmwareBeatsPlatformBeatsRaw) {
    device("intel_backlight", "raw", 1000, 250);
    device("thinkpad_screen", "platform", 10, 9);
    auto b = make();
    EXPECT_DOUBLE_EQ(*b.brightness(), 0.9);
    device("acpi_video0", "firmware", 100, 40);
    EXPECT_DOUBLE_EQ(*b.brightness(), 0.4);
    ASSERT_TRUE(b.setBrightness(0.5));
    ASSERT_EQ(sessionWrites.size(), 1u);
    EXPECT_EQ(sessionWrites[0].first, "acpi_video0");
    EXPECT_EQ(sessionWrites[0].second, 50u);
    // The session took it: the file is left to it.
    EXPECT_EQ(tree.read("sys/class/backlight/acpi_video0/brightness"), "40\n");
}

TEST_F(Backlight, ZeroIsTheLowestLitValueAndTheFileIsTheFallback) {
    // rawFor maps 0 to 1 rather than 0 and 1 to the maximum. It rounds 0.5 of 255 (127.5) up to
    // 128 and clamps 7 down to 255.
    EXPECT_EQ(SysfsBacklight::rawFor(0, 255), 1u);
    EXPECT_EQ(SysfsBacklight::rawFor(1, 255), 255u);
    EXPECT_EQ(SysfsBacklight::rawFor(0.5, 255), 128u);
    EXPECT_EQ(SysfsBacklight::rawFor(7, 255), 255u);
    device("intel_backlight", "raw", 255, 100);
    sessionAnswers = false;
    auto b = make();
    // With the session refusing, the raw value 1 for level 0 lands in the file; a NaN level is
    // refused outright.
    ASSERT_TRUE(b.setBrightness(0));
    EXPECT_EQ(tree.read("sys/class/backlight/intel_backlight/brightness"), "1\n");
    EXPECT_FALSE(b.setBrightness(std::numeric_limits<double>::quiet_NaN()));
}

// Reads the real machine rather than a fixture, so it needs a Linux host with cores, memory and a
// mounted root. Loopback must not appear among the network totals.
TEST(ProcSystemCounters, ReadsThisMachine) {
    platform::ProcSystemCounters counters;
    auto cpu = counters.cpu();
    ASSERT_TRUE(cpu);
    EXPECT_FALSE(cpu->cores.empty());
    auto memory = counters.memory();
    ASSERT_TRUE(memory);
    EXPECT_GT(memory->total, 0u);
    EXPECT_GT(counters.physicalMemory(), 0u);
    auto space = counters.rootDiskSpace();
    ASSERT_TRUE(space);
    EXPECT_LE(space->available, space->free);
    EXPECT_LE(space->free, space->total);
    auto links = counters.networkTotals();
    ASSERT_TRUE(links);
    for (const auto& [name, totals] : *links)
        EXPECT_NE(name, "lo");
}
