/*
 * Reads CPU, memory, disk, network and battery figures by parsing procfs and sysfs text under
 * root_, which always ends in '/' so path() can append relative names. Each method rereads its
 * files on every call and returns none when a required file or line is missing. Disk and network
 * totals consult sysfs to keep only whole devices and interfaces that are up and not loopback.
 * Disk space comes from statvfs on root_, physical memory from sysconf, which ignores root_.
 */
#include "platform/linux/ProcSystemCounters.h"

#include "platform/linux/SmallFile.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include <sys/statvfs.h>
#include <unistd.h>

namespace kelo::platform {

namespace {

// Sector counts times this give bytes: 2048 sectors is 1 MiB.
constexpr std::uint64_t kSectorBytes = 512; // diskstats counts 512-byte sectors
constexpr std::int64_t kIffUp = 0x1;
constexpr std::int64_t kIffLoopback = 0x8;

// "cpu3  user nice system idle iowait irq softirq steal ...": waiting for I/O
// is idle time, interrupts and time stolen by the hypervisor are system time
// (guest time is already inside user).
CpuTicks ticksOf(std::string_view (&f)[11], std::size_t n) {
    // Columns beyond the n actually split count as 0. Example: "cpu 10 2 5 100 3 1 1 0" gives user
    // 10, nice 2, system 5+1+1+0 = 7, idle 100+3 = 103.
    auto at = [&](std::size_t i) { return i < n ? toU64(f[i]) : 0; };
    CpuTicks t;
    t.user = at(1);
    t.nice = at(2);
    t.system = at(3) + at(6) + at(7) + at(8);
    t.idle = at(4) + at(5);
    return t;
}

std::string sysBlockName(std::string_view device) {
    // Device names with a slash appear in /sys/block with "!" in its place.
    std::string name(device);
    // A device named cciss/c0d0 is looked up as cciss!c0d0.
    std::replace(name.begin(), name.end(), '/', '!');
    return name;
}

bool exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

std::vector<std::string> sortedEntries(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code overload makes a missing or unreadable folder yield no entries instead of
    // throwing; sorting fixes the order, so BAT0 is checked before BAT1.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::int64_t> numberAt(const std::string& path) {
    auto line = readLine(path);
    return line ? parseNumber(*line) : std::nullopt;
}

} // namespace

ProcSystemCounters::ProcSystemCounters(std::string root)
    : root_(root.empty() || root.back() != '/' ? root + "/" : std::move(root)) {}

std::string ProcSystemCounters::path(const char* relative) const {
    return root_ + relative;
}

std::optional<CpuReading> ProcSystemCounters::cpu() {
    auto text = readSmallFile(path("proc/stat"));
    if (!text)
        return std::nullopt;
    CpuReading reading;
    bool sawTotal = false;
    forEachLine(*text, [&](std::string_view line) {
        if (line.size() < 4 || line.substr(0, 3) != "cpu")
            return;
        std::string_view f[11];
        std::size_t n = splitFields(line, f);
        // Needs at least the name plus user, nice, system and idle.
        if (n < 5)
            return;
        if (f[0] == "cpu") {
            reading.total = ticksOf(f, n);
            sawTotal = true;
        } else if (auto number = parseNumber(f[0].substr(3))) {
            reading.cores[int(*number)] = ticksOf(f, n);
        }
    });
    // Without the aggregate line the reading is unusable, even if core lines were found.
    if (!sawTotal)
        return std::nullopt;
    return reading;
}

std::optional<MemoryReading> ProcSystemCounters::memory() {
    auto text = readSmallFile(path("proc/meminfo"));
    if (!text)
        return std::nullopt;
    MemoryReading m;
    bool sawTotal = false;
    forEachLine(*text, [&](std::string_view line) {
        auto colon = line.find(':');
        if (colon == std::string_view::npos)
            return;
        std::string_view key = line.substr(0, colon);
        auto kib = parseNumber(line.substr(colon + 1));
        if (!kib || *kib < 0)
            return;
        // meminfo values are in kiB: 16384 becomes 16777216 bytes. Negative or unparsable values
        // are skipped.
        std::uint64_t bytes = std::uint64_t(*kib) * 1024;
        struct Field {
            std::string_view name;
            std::uint64_t MemoryReading::*member;
        };
        // Maps each meminfo key to the field it fills; unlisted keys are ignored and fields whose
        // key is absent keep their default. Only MemTotal makes the reading valid.
        static constexpr Field fields[] = {
            {"MemTotal", &MemoryReading::total},
            {"MemFree", &MemoryReading::free},
            {"Buffers", &MemoryReading::buffers},
            {"Cached", &MemoryReading::cached},
            {"SReclaimable", &MemoryReading::reclaimableSlab},
            {"Shmem", &MemoryReading::shared},
            {"SUnreclaim", &MemoryReading::unreclaimableSlab},
            {"KernelStack", &MemoryReading::kernelStack},
            {"PageTables", &MemoryReading::pageTables},
            {"Zswap", &MemoryReading::zswap},
            {"SwapTotal", &MemoryReading::swapTotal},
            {"SwapFree", &MemoryReading::swapFree},
        };
        for (const auto& field : fields)
            if (key == field.name) {
                m.*field.member = bytes;
                sawTotal |= field.member == &MemoryReading::total;
            }
    });
    if (!sawTotal)
        return std::nullopt;
    return m;
}

std::uint64_t ProcSystemCounters::physicalMemory() {
    long pages = ::sysconf(_SC_PHYS_PAGES);
    long size = ::sysconf(_SC_PAGESIZE);
    // sysconf gives -1 on failure, so any non-positive result yields 0.
    if (pages <= 0 || size <= 0)
        return 0;
    return std::uint64_t(pages) * std::uint64_t(size);
}

std::optional<DiskSpace> ProcSystemCounters::rootDiskSpace() {
    struct statvfs s {};
    if (::statvfs(root_.c_str(), &s) != 0)
        return std::nullopt;
    // Counts are in units of f_frsize; free includes blocks reserved for root, available only
    // those an unprivileged user may take.
    return DiskSpace{std::uint64_t(s.f_blocks) * s.f_frsize, std::uint64_t(s.f_bfree) * s.f_frsize,
                     std::uint64_t(s.f_bavail) * s.f_frsize};
}

std::optional<DeviceTotals> ProcSystemCounters::diskTotals() {
    auto text = readSmallFile(path("proc/diskstats"));
    if (!text)
        return std::nullopt;
    DeviceTotals totals;
    forEachLine(*text, [&](std::string_view line) {
        // major minor name reads merged sectors ms writes merged sectors ...
        std::string_view f[10];
        if (splitFields(line, f) < 10)
            return;
        // Partitions, loop and mapper devices have no device of their own:
        // counting them too would count the same bytes twice.
        if (!exists(path("sys/block/") + sysBlockName(f[2]) + "/device"))
            return;
        // Field 5 is sectors read and field 9 sectors written; a repeated device name keeps its
        // last line. No matching device gives an empty map, not none.
        totals[QString::fromUtf8(f[2].data(), qsizetype(f[2].size()))] =
            ByteTotals{toU64(f[5]) * kSectorBytes, toU64(f[9]) * kSectorBytes};
    });
    return totals;
}

std::optional<DeviceTotals> ProcSystemCounters::networkTotals() {
    auto text = readSmallFile(path("proc/net/dev"));
    if (!text)
        return std::nullopt;
    DeviceTotals totals;
    forEachLine(*text, [&](std::string_view line) {
        auto colon = line.find(':');
        if (colon == std::string_view::npos)
            return; // the two header lines
        std::string_view name = line.substr(0, colon);
        while (!name.empty() && name.front() == ' ')
            name.remove_prefix(1);
        std::string_view f[9];
        if (name.empty() || splitFields(line.substr(colon + 1), f) < 9)
            return;
        auto flags = readLine(path("sys/class/net/") + std::string(name) + "/flags");
        auto bits = flags ? parseNumber(*flags, 16) : std::nullopt;
        // Flags are parsed as hex; unreadable flags, a down interface or loopback are skipped. A
        // value of 0x1003 has 0x1 set and 0x8 clear, so it counts; 0x9 does not.
        if (!bits || !(*bits & kIffUp) || (*bits & kIffLoopback))
            return;
        totals[QString::fromUtf8(name.data(), qsizetype(name.size()))] =
            ByteTotals{toU64(f[0]), toU64(f[8])};
    });
    return totals;
}

std::optional<BatteryReading> ProcSystemCounters::battery() {
    const std::string folder = path("sys/class/power_supply/");
    for (const std::string& name : sortedEntries(folder)) {
        const std::string dir = folder + name + "/";
        if (readLine(dir + "type").value_or("") != "Battery")
            continue;
        // A mouse's or a headset's battery says it powers a device.
        if (readLine(dir + "scope").value_or("") == "Device")
            continue;
        // A missing present file counts as present; only an explicit 0 skips the supply.
        if (readLine(dir + "present").value_or("1") == "0")
            continue;

        BatteryReading b;
        std::optional<std::int64_t> now, full, rate;
        // Prefers energy with power draw, then charge with current, then a bare percentage out of
        // 100; if a now value exists without its matching full value, the next pair is tried.
        if ((now = numberAt(dir + "energy_now")) && (full = numberAt(dir + "energy_full")))
            rate = numberAt(dir + "power_now");
        else if ((now = numberAt(dir + "charge_now")) && (full = numberAt(dir + "charge_full")))
            rate = numberAt(dir + "current_now");
        else {
            now = numberAt(dir + "capacity");
            full = 100;
        }
        if (!now)
            continue;
        b.current = *now;
        b.maximum = full.value_or(100);
        b.charging = readLine(dir + "status").value_or("") == "Charging";

        auto minutes = [](std::optional<std::int64_t> seconds) -> std::int64_t {
            // Whole minutes from seconds; missing, zero or negative becomes -1, meaning unknown.
            return seconds && *seconds > 0 ? *seconds / 60 : -1;
        };
        b.minutesToEmpty = minutes(numberAt(dir + "time_to_empty_now"));
        b.minutesToFull = minutes(numberAt(dir + "time_to_full_now"));
        // Most laptops give only the present draw: the time follows from it.
        if (rate && *rate > 0 && full && b.minutesToEmpty < 0 && b.minutesToFull < 0) {
            if (b.charging)
                b.minutesToFull = std::max<std::int64_t>(0, *full - *now) * 60 / *rate;
            else
                b.minutesToEmpty = *now * 60 / *rate;
        }
        return b;
    }
    return std::nullopt;
}

} // namespace kelo::platform
