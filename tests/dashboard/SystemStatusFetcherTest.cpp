// The sampler's arithmetic over fixture procfs and sysfs trees that the test
// rewrites between samples.

#include "FakeDashboardSources.h"
#include "FixtureTree.h"

#include "dashboard/DashboardFormat.h"
#include "dashboard/SystemStatusFetcher.h"
#include "platform/linux/ProcSystemCounters.h"

#include <gtest/gtest.h>

using namespace kelo;
using namespace std::chrono_literals;
using dashboard::SystemStatus;
using dashboard::SystemStatusFetcher;

namespace {

// Bytes in a gibibyte; the meminfo figures are in kB, so the tests multiply them by 1024, and
// 16777216 kB is 16 * kGiB.
constexpr std::uint64_t kGiB = 1ull << 30;

// The fixture's physical memory, instead of this machine's.
class FixtureCounters final : public platform::ProcSystemCounters {
public:
    using ProcSystemCounters::ProcSystemCounters;
    // Fixed at 16 GiB so memTotal does not depend on the host machine;
    // MissingSourcesGiveZerosAndNoBattery shows this figure still fills memTotal when /proc is
    // gone.
    std::uint64_t physicalMemory() override { return 16 * kGiB; }
};

// Members are built in declaration order, and the fixture relies on it: the tree exists before the
// counters take its root, and the counters exist before the fetcher holds them. The fetcher's
// clock is the lambda returning now, so time moves only when a test changes now; a plain fetch()
// samples at the same instant as the previous one.
struct Fetcher : ::testing::Test {
    test::FixtureTree tree;
    FixtureCounters counters{tree.root()};
    std::chrono::steady_clock::time_point now{};
    SystemStatusFetcher fetcher{counters, [this] { return now; }};

    // The total line has 150 busy ticks of 1000 (user 100, system 50, idle 850), so a first sample
    // reads 15 %. Each processor line has 500 ticks, and the two lines sum to the total line.
    void SetUp() override {
        // Two online processors, 0 and 1; loopback and a link that is down.
        stat({{100, 0, 50, 850}, {60, 0, 20, 420}, {40, 0, 30, 430}});
        // With these figures the tests expect cached = Buffers + Cached + SReclaimable - Shmem
        // (4718592 kB), wired = SUnreclaim + KernelStack + PageTables (393216 kB), and swap used =
        // SwapTotal - SwapFree = 524288 kB, which is 512 MiB.
        tree.write("proc/meminfo", "MemTotal:       16777216 kB\n"
                                   "MemFree:         4194304 kB\n"
                                   "Buffers:          262144 kB\n"
                                   "Cached:          4194304 kB\n"
                                   "SReclaimable:     524288 kB\n"
                                   "Shmem:            262144 kB\n"
                                   "SUnreclaim:       262144 kB\n"
                                   "KernelStack:       16384 kB\n"
                                   "PageTables:       114688 kB\n"
                                   "SwapTotal:       2097152 kB\n"
                                   "SwapFree:        1572864 kB\n");
        // Interface flags use the Linux IFF_ encoding, where bit 0x1 is up and 0x8 is loopback. So
        // lo is up but loopback, eth0 is up, and wlan0 lacks the up bit.
        flags("lo", "0x9");
        flags("eth0", "0x1003");
        flags("wlan0", "0x1002"); // down
        net({{"lo", 5000, 5000}, {"eth0", 1000, 100}, {"wlan0", 7000, 7000}});
        // Only sda gets a device folder. loop0 has a folder without one, and sda1 has no folder
        // under sys/block, so the disk test has a whole disk, a virtual device and a partition to
        // tell apart.
        tree.mkdir("sys/block/sda/device");
        tree.mkdir("sys/block/loop0");
        disks({{"sda", 1000, 2000}, {"sda1", 1000, 2000}, {"loop0", 50, 50}});
    }

    struct Ticks {
        std::uint64_t user, nice, system, idle;
    };
    // The first entry is the total line, then cpu0, cpu1, ... unless numbered.
    void stat(std::vector<Ticks> lines, std::vector<int> numbers = {}) {
        // When numbers is given, numbers[i - 1] names processor line i, so it needs one entry per
        // processor line. This lets a test leave gaps, as when a processor goes offline.
        QByteArray text;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const Ticks& t = lines[i];
            QByteArray name =
                i == 0 ? QByteArray("cpu ")
                       : "cpu" + QByteArray::number(numbers.empty() ? int(i - 1) : numbers[i - 1]);
            // iowait, irq, softirq, steal are 0 here.
            text += name + " " + QByteArray::number(t.user) + " " + QByteArray::number(t.nice) +
                    " " + QByteArray::number(t.system) + " " + QByteArray::number(t.idle) +
                    " 0 0 0 0 0 0\n";
        }
        // Lines that are not about processors follow, as in the real file, so a reader has to pick
        // out the cpu lines instead of taking every line.
        text += "intr 12345\nctxt 999\n";
        tree.write("proc/stat", text);
    }
    void flags(const QString& iface, const QByteArray& value) {
        tree.write("sys/class/net/" + iface + "/flags", value + "\n");
    }
    struct Totals {
        const char* name;
        std::uint64_t in, out;
    };
    void net(std::vector<Totals> ifaces) {
        // The two header lines match /proc/net/dev. On each interface line, the first number after
        // the colon is bytes received and the ninth is bytes sent; the packet and error fields
        // hold fixed values.
        QByteArray text = "Inter-|   Receive                            |  Transmit\n"
                          " face |bytes    packets errs drop fifo frame compressed multicast|bytes "
                          "   packets errs drop fifo colls carrier compressed\n";
        for (const auto& i : ifaces)
            text += QByteArray("  ") + i.name + ": " + QByteArray::number(i.in) +
                    " 10 0 0 0 0 0 0 " + QByteArray::number(i.out) + " 10 0 0 0 0 0 0\n";
        tree.write("proc/net/dev", text);
    }
    // Byte totals, written as 512-byte sectors.
    void disks(std::vector<Totals> devices) {
        // Each line follows /proc/diskstats: major, minor and name, then sectors read as the third
        // field after the name and sectors written as the seventh. The division truncates, so 1000
        // bytes is written as 1 sector, but steps of 4096 bytes still change the count by exactly
        // 8.
        QByteArray text;
        for (const auto& d : devices)
            text += QByteArray("   8       0 ") + d.name + " 10 0 " +
                    QByteArray::number(d.in / 512) + " 5 20 0 " + QByteArray::number(d.out / 512) +
                    " 7 0 12 12 0 0 0 0 0 0\n";
        tree.write("proc/diskstats", text);
    }
    // The time step is added before fetching, so the sample sees the new instant.
    SystemStatus sampleAfter(std::chrono::milliseconds dt) {
        now += dt;
        return fetcher.fetch();
    }
};

// With no earlier sample, the processor share is taken over the ticks since boot (100 user and 50
// system of 1000). Per-processor loads and all rates have no interval and read 0, yet the per-core
// list still has one entry per processor line.
TEST_F(Fetcher, FirstSampleIsTheLoadSinceBootWithZeroCoresAndRates) {
    SystemStatus s = fetcher.fetch();
    EXPECT_DOUBLE_EQ(s.cpuUser, 10.0);
    EXPECT_DOUBLE_EQ(s.cpuSystem, 5.0);
    EXPECT_DOUBLE_EQ(s.cpuPercent, 15.0);
    EXPECT_EQ(s.cpuPerCore, (QList<double>{0, 0}));
    EXPECT_EQ(s.netDownSpeed, 0);
    EXPECT_EQ(s.netUpSpeed, 0);
    EXPECT_EQ(s.diskReadSpeed, 0);
    EXPECT_EQ(s.diskWriteSpeed, 0);
}

TEST_F(Fetcher, LoadsAreMeasuredOverTheIntervalPerProcessorNumber) {
    fetcher.fetch();
    // cpu0 busy 30 of 100 ticks; cpu1 busy 90 of 100; nice counts as user.
    stat({{160, 10, 110, 920}, {80, 0, 30, 490}, {80, 10, 70, 440}});
    // On the total line, user rose 60 and nice 10, system 60 and idle 70, for 200 ticks in all;
    // that gives 35 % user and 30 % system.
    SystemStatus s = sampleAfter(2s);
    EXPECT_DOUBLE_EQ(s.cpuUser, 70.0 / 200 * 100);
    EXPECT_DOUBLE_EQ(s.cpuSystem, 60.0 / 200 * 100);
    ASSERT_EQ(s.cpuPerCore.size(), 2);
    EXPECT_DOUBLE_EQ(s.cpuPerCore[0], 30.0);
    EXPECT_DOUBLE_EQ(s.cpuPerCore[1], 90.0);

    // cpu1 goes offline: it drops out. A cpu 3 that appears starts at 0.
    stat({{200, 10, 130, 1000}, {100, 0, 40, 560}, {5, 0, 5, 10}}, {0, 3});
    // Now the processors are 0 and 3. cpu0 rose 20 user, 10 system and 70 idle, which is 30 %
    // again. cpu3 has no earlier reading, so it reads 0 rather than its 50 % since boot, and the
    // list follows the processors now present.
    s = sampleAfter(2s);
    ASSERT_EQ(s.cpuPerCore.size(), 2);
    EXPECT_DOUBLE_EQ(s.cpuPerCore[0], 30.0);
    EXPECT_DOUBLE_EQ(s.cpuPerCore[1], 0.0);
}

// 5e9 ticks is past 2^32, so the counters must be kept at full width. The first sample has 2 x big
// busy of 4 x big, which is 50 %; then 10 more user and 30 more idle give 10 of 40, which is 25 %.
TEST_F(Fetcher, LongUptimeCountersBeyond32BitsGiveTrueLoads) {
    std::uint64_t big = 5'000'000'000ull;
    stat({{big, 0, big, 2 * big}, {big, 0, big, 2 * big}});
    SystemStatus s = fetcher.fetch();
    EXPECT_DOUBLE_EQ(s.cpuPercent, 50.0);
    stat({{big + 10, 0, big, 2 * big + 30}, {big + 10, 0, big, 2 * big + 30}});
    s = sampleAfter(2s);
    EXPECT_DOUBLE_EQ(s.cpuPercent, 25.0);
    EXPECT_DOUBLE_EQ(s.cpuPerCore[0], 25.0);
}

TEST_F(Fetcher, NetworkRatesCountOnlyLinksSeenTwiceThatAreUpAndNotLoopback) {
    fetcher.fetch();
    net({{"lo", 9000, 9000}, {"eth0", 3000, 1100}, {"wlan0", 9000, 9000}, {"tun0", 1 << 30, 0}});
    flags("tun0", "0x1091");
    // Only eth0 is up, not loopback, and seen in both samples. Its 2000 more bytes in and 1000
    // more out over 2 s give 1000 and 500 per second.
    SystemStatus s = sampleAfter(2s);
    // eth0 only: the VPN link that just appeared adds nothing yet.
    EXPECT_DOUBLE_EQ(s.netDownSpeed, 1000);
    EXPECT_DOUBLE_EQ(s.netUpSpeed, 500);

    // Now tun0 counts; eth0's counter fell (link reset): 0, not a wrap.
    net({{"eth0", 10, 10}, {"tun0", (1 << 30) + 4000, 2000}});
    // tun0 grew 4000 in and 2000 out over 2 s, giving 2000 and 1000 per second. eth0 fell from
    // 3000 to 10, which adds 0 and becomes its new baseline, as the next step shows.
    s = sampleAfter(2s);
    EXPECT_DOUBLE_EQ(s.netDownSpeed, 2000);
    EXPECT_DOUBLE_EQ(s.netUpSpeed, 1000);

    // tun0 vanished: it adds nothing; eth0 counts from its lower total.
    net({{"eth0", 2010, 10}});
    // eth0 rose from 10 to 2010 in and stayed at 10 out, which is 1000 per second down and 0 up.
    s = sampleAfter(2s);
    EXPECT_DOUBLE_EQ(s.netDownSpeed, 1000);
    EXPECT_DOUBLE_EQ(s.netUpSpeed, 0);
}

TEST_F(Fetcher, SendOnlyLinkStillShowsItsRate) {
    net({{"eth0", 0, 0}});
    fetcher.fetch();
    net({{"eth0", 0, 4000}});
    // The received total stays 0, so only the sent counter moves: 4000 bytes over 2 s read as 2000
    // per second.
    EXPECT_DOUBLE_EQ(sampleAfter(2s).netUpSpeed, 2000);
}

// A sample at the same instant has no interval, so it reports 0 yet keeps 5000 as the baseline.
// The next second's 2000 bytes then read 2000 per second, where measuring from the first sample's
// 1000 would give 6000.
TEST_F(Fetcher, AClockThatDidNotAdvanceGivesZeroAndRebases) {
    fetcher.fetch();
    net({{"eth0", 5000, 100}});
    EXPECT_EQ(sampleAfter(0ms).netDownSpeed, 0);
    net({{"eth0", 7000, 100}});
    EXPECT_DOUBLE_EQ(sampleAfter(1s).netDownSpeed, 2000);
}

TEST_F(Fetcher, DisksAreReadOnEvenSamplesAndWholeDisksOnly) {
    // Samples at 0, 0.6, 2 and 4 s: read at the second and the fourth.
    std::vector<double> reads, writes;
    // These are gaps, not times: the cumulative samples fall at 0, 0.6, 2, 4, 6 and 8 s.
    std::vector<std::chrono::milliseconds> steps{0ms, 600ms, 1400ms, 2000ms, 2000ms, 2000ms};
    std::uint64_t total = 1000;
    for (auto step : steps) {
        // sda grows by 8 KiB read and 4 KiB written between every two samples;
        // its partition and the loop device would double that if counted.
        disks({{"sda", total, 2 * total}, {"sda1", total, 2 * total}, {"loop0", total, total}});
        SystemStatus s = sampleAfter(step);
        reads.push_back(s.diskReadSpeed);
        writes.push_back(s.diskWriteSpeed);
        // total grows by 4096 after each sample, so two samples apart the disk has read 8192 more
        // bytes and written 16384 more.
        total += 4096;
    }
    // Read at 0.6 s (baseline) and 4 s: 2 x 4096 over 3.4 s; held at 6 s;
    // read at 8 s: 2 x 4096 over 4 s.
    EXPECT_EQ(reads[0], 0);
    // The first three samples have no disk interval yet, so their rate stays 0.
    EXPECT_EQ(reads[1], 0);
    EXPECT_EQ(reads[2], 0);
    EXPECT_NEAR(reads[3], 8192 / 3.4, 1e-9);
    EXPECT_NEAR(writes[3], 2 * 8192 / 3.4, 1e-9);
    EXPECT_EQ(reads[4], reads[3]);
    EXPECT_NEAR(reads[5], 8192 / 4.0, 1e-9);
}

TEST_F(Fetcher, AWriteOnlyDiskShowsItsRateAndAFailedReadNeverSpikes) {
    disks({{"sda", 0, 0}});
    // A fetch() without sampleAfter keeps the clock still but still counts as a sample. So the
    // disk file is read on the second and fourth calls: the baseline of 0 at time 0, then 10240
    // written bytes 1 s later.
    fetcher.fetch();
    fetcher.fetch(); // baseline
    disks({{"sda", 0, 10240}});
    fetcher.fetch();
    EXPECT_DOUBLE_EQ(sampleAfter(1s).diskWriteSpeed, 10240);

    // The file vanishes for one read, then returns with the whole total.
    tree.remove("proc/diskstats");
    fetcher.fetch();
    // The file is missing on the sample that would read it, so the rate is 0.
    EXPECT_EQ(sampleAfter(1s).diskWriteSpeed, 0);
    disks({{"sda", 0, 20480}});
    fetcher.fetch();
    // The 20480 total seen after the gap reads 0 rather than a rate counted across the missing
    // reading.
    EXPECT_EQ(sampleAfter(1s).diskWriteSpeed, 0);
}

TEST_F(Fetcher, ResetBaselinesMakesTheNextSampleLikeTheFirst) {
    fetcher.fetch();
    net({{"eth0", 1 << 20, 1 << 20}});
    stat({{1100, 0, 50, 850}, {560, 0, 20, 420}, {540, 0, 30, 430}});
    // After the reset, the next sample has no interval again. The network rate and per-core loads
    // are 0 although 60 s passed, and the processor share is since boot of the rewritten total
    // line: 1150 busy of 2000 ticks, which is 57.5 %.
    fetcher.resetBaselines();
    SystemStatus s = sampleAfter(60s);
    EXPECT_EQ(s.netDownSpeed, 0);
    EXPECT_EQ(s.cpuPerCore, (QList<double>{0, 0}));
    EXPECT_DOUBLE_EQ(s.cpuPercent, 1150.0 / 2000 * 100);
}

TEST_F(Fetcher, MemoryKindsNeverSumAboveTheTotalAndSwapIsUsedOfTotal) {
    // In kB, free is 4194304, cached 4718592 and wired 393216, with no compressed memory. The sum
    // must equal MemTotal exactly, so app memory is what these leave, 7471104 kB.
    SystemStatus s = fetcher.fetch();
    EXPECT_EQ(s.memTotal, 16 * kGiB);
    EXPECT_EQ(s.memFree, 4 * kGiB);
    EXPECT_EQ(s.memCached, (262144ull + 4194304 + 524288 - 262144) * 1024);
    EXPECT_EQ(s.memWired, (262144ull + 16384 + 114688) * 1024);
    EXPECT_EQ(s.memCompressed, 0u);
    EXPECT_EQ(s.memApp + s.memWired + s.memCompressed + s.memCached + s.memFree, s.memTotal);
    EXPECT_EQ(s.swapTotal, 2 * kGiB);
    EXPECT_EQ(s.swapUsed, 512ull << 20);

    // Figures that add up to more than the machine has are cut to fit.
    tree.write("proc/meminfo", "MemTotal: 33554432 kB\nMemFree: 33554432 kB\nCached: 8388608 kB\n");
    // This file claims 32 GiB free plus 8 GiB cached. The kinds are cut to fit the total: Cached
    // keeps its 8 GiB and free drops to 8 GiB.
    s = fetcher.fetch();
    EXPECT_LE(s.memApp + s.memWired + s.memCompressed + s.memCached + s.memFree, s.memTotal);
    EXPECT_EQ(s.memCached, 8 * kGiB);
    EXPECT_EQ(s.memFree, 8 * kGiB);
}

// Only the proc folder is removed, so processor, memory and network figures become zeros. Physical
// memory still comes from the counters, and no power_supply folder was written, so there is no
// battery.
TEST_F(Fetcher, MissingSourcesGiveZerosAndNoBattery) {
    tree.remove("proc");
    SystemStatus s = fetcher.fetch();
    EXPECT_EQ(s.cpuPercent, 0);
    EXPECT_TRUE(s.cpuPerCore.isEmpty());
    EXPECT_EQ(s.memApp, 0u);
    EXPECT_EQ(s.memTotal, 16 * kGiB); // physical memory still known
    EXPECT_FALSE(s.hasBattery);
    EXPECT_EQ(s.batteryMinutesRemain, -1);
    EXPECT_GT(s.diskTotal, 0u); // the fixture folder's own volume
    EXPECT_LE(s.diskUsed, s.diskTotal);
}

// Each case gives the files written into BAT0 and the expected presence, percent, charging flag
// and minutes, where -1 means no estimate.
struct BatteryCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> files;
    bool has;
    qint64 percent;
    bool charging;
    qint64 minutes;
};

// The Fetcher fixture supplies the tree and the sampler, and the parameter supplies the case.
class Battery : public Fetcher, public ::testing::WithParamInterface<BatteryCase> {};

TEST_P(Battery, Reading) {
    // A wireless mouse's battery comes first by name and is never the machine's.
    tree.write("sys/class/power_supply/hidpp_battery_0/type", "Battery\n");
    tree.write("sys/class/power_supply/hidpp_battery_0/scope", "Device\n");
    tree.write("sys/class/power_supply/hidpp_battery_0/capacity", "55\n");
    // A Mains supply sits next to the batteries, and the none case expects no battery while it is
    // present.
    tree.write("sys/class/power_supply/AC/type", "Mains\n");
    for (const auto& [file, value] : GetParam().files)
        tree.write(QStringLiteral("sys/class/power_supply/BAT0/") + file, QByteArray(value) + "\n");
    SystemStatus s = fetcher.fetch();
    EXPECT_EQ(s.hasBattery, GetParam().has);
    EXPECT_EQ(s.batteryPercent, GetParam().percent);
    EXPECT_EQ(s.isCharging, GetParam().charging);
    EXPECT_EQ(s.batteryMinutesRemain, GetParam().minutes);
}

// In energyDischarging, 30000000 of 40000000 is 75 %, and at 10000000 power it lasts 3 h, which is
// 180 minutes. In chargeCharging, 1000000 of 4000000 is 25 %, and the missing 3000000 at 2000000
// current takes 90 minutes to fill. A full of 0 gives 0 %, and a now above full stops at 100 %. A
// time_to_empty_now of 7500 s is 125 minutes, and present 0 hides the battery despite its
// capacity.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, Battery,
    ::testing::Values(
        BatteryCase{"none", {}, false, 0, false, -1},
        BatteryCase{"energyDischarging",
                    {{"type", "Battery"},
                     {"status", "Discharging"},
                     {"energy_now", "30000000"},
                     {"energy_full", "40000000"},
                     {"power_now", "10000000"}},
                    true,
                    75,
                    false,
                    180},
        BatteryCase{"chargeCharging",
                    {{"type", "Battery"},
                     {"status", "Charging"},
                     {"charge_now", "1000000"},
                     {"charge_full", "4000000"},
                     {"current_now", "2000000"}},
                    true,
                    25,
                    true,
                    90},
        BatteryCase{"maxZero",
                    {{"type", "Battery"}, {"energy_now", "500"}, {"energy_full", "0"}},
                    true,
                    0,
                    false,
                    -1},
        BatteryCase{"currentAboveMax",
                    {{"type", "Battery"}, {"energy_now", "5000"}, {"energy_full", "4000"}},
                    true,
                    100,
                    false,
                    -1},
        BatteryCase{"chargingWithoutEstimate",
                    {{"type", "Battery"}, {"status", "Charging"}, {"capacity", "42"}},
                    true,
                    42,
                    true,
                    -1},
        BatteryCase{"timesGiven",
                    {{"type", "Battery"}, {"capacity", "80"}, {"time_to_empty_now", "7500"}},
                    true,
                    80,
                    false,
                    125},
        BatteryCase{"notPresent",
                    {{"type", "Battery"}, {"present", "0"}, {"capacity", "80"}},
                    false,
                    0,
                    false,
                    -1}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

// Disk space as df counts it: the blocks reserved for root are neither used
// nor available, so the share is of the space a user could fill.
struct DiskCase {
    // space holds the volume's total, free and available bytes in that order, as the cases'
    // arithmetic shows (used = total - free). nullopt stands for a volume that could not be read.
    const char* name;
    std::optional<platform::DiskSpace> space;
    std::uint64_t used, total;
    double share;
};

class DiskUsage : public ::testing::TestWithParam<DiskCase> {};

TEST_P(DiskUsage, UsedAndShare) {
    const DiskCase& c = GetParam();
    test::FakeSystemCounters counters;
    counters.space = c.space;
    // The clock never moves; only the disk space from the fake counters is under test.
    SystemStatusFetcher fetcher(counters, [] { return std::chrono::steady_clock::time_point{}; });
    SystemStatus s = fetcher.fetch();
    EXPECT_EQ(s.diskUsed, c.used);
    EXPECT_EQ(s.diskTotal, c.total);
    // The share is used over used plus available, so root's reserve drops out of both: for
    // nothingAvailable, that is 95 / (95 + 0) = 1.
    EXPECT_NEAR(dashboard::diskUsedFraction(s), c.share, 1e-9);
}

// Bytes per block, used to turn the block counts into byte figures.
constexpr std::uint64_t kBlock = 4096;
// With 12 GiB free above the 10 GiB total, used reads 0 rather than going below zero. An
// unreadable volume gives 0 used, 0 total and a share of 0.
INSTANTIATE_TEST_SUITE_P(
    Fetcher, DiskUsage,
    ::testing::Values(
        // A 270 GB root of which 63 % is kept for root: df says 18 %, where
        // total less available would say 69 %.
        DiskCase{"reservedBlocksAreNotUsed",
                 platform::DiskSpace{66053021 * kBlock, 61729875 * kBlock, 20761151 * kBlock},
                 4323146 * kBlock, 66053021 * kBlock, 4323146.0 / (4323146.0 + 20761151.0)},
        DiskCase{"noReserve", platform::DiskSpace{100 * kGiB, 40 * kGiB, 40 * kGiB}, 60 * kGiB,
                 100 * kGiB, 0.6},
        // Full for users, though root could still write.
        DiskCase{"nothingAvailable", platform::DiskSpace{100 * kGiB, 5 * kGiB, 0}, 95 * kGiB,
                 100 * kGiB, 1.0},
        DiskCase{"emptyVolume", platform::DiskSpace{100 * kGiB, 100 * kGiB, 95 * kGiB}, 0,
                 100 * kGiB, 0.0},
        // A file system that reports more free than it holds.
        DiskCase{"freeAboveTotal", platform::DiskSpace{10 * kGiB, 12 * kGiB, 12 * kGiB}, 0,
                 10 * kGiB, 0.0},
        DiskCase{"unreadable", std::nullopt, 0, 0, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });
