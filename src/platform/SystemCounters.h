#pragma once

#include <QString>

#include <cstdint>
#include <map>
#include <optional>

namespace kelo::platform {

// Processor time in clock ticks since boot, in the four groups the load
// figures need. 64-bit, so a long uptime never wraps.
struct CpuTicks {
    std::uint64_t user = 0;
    std::uint64_t system = 0;
    std::uint64_t idle = 0;
    std::uint64_t nice = 0;
    friend bool operator==(const CpuTicks&, const CpuTicks&) = default;
};

struct CpuReading {
    CpuTicks total;
    // Keyed by processor number; a processor that is offline is absent.
    std::map<int, CpuTicks> cores;
};

// The memory figures of the kernel, in bytes.
struct MemoryReading {
    std::uint64_t total = 0;
    std::uint64_t free = 0;
    std::uint64_t buffers = 0;
    std::uint64_t cached = 0;
    std::uint64_t reclaimableSlab = 0;
    std::uint64_t shared = 0;
    std::uint64_t unreclaimableSlab = 0;
    std::uint64_t kernelStack = 0;
    std::uint64_t pageTables = 0;
    std::uint64_t zswap = 0; // compressed pages held in memory
    std::uint64_t swapTotal = 0;
    std::uint64_t swapFree = 0;
};

// A volume's space in bytes. Free counts the blocks the file system keeps for
// root (5 % of an ext4 volume by default); available leaves them out.
struct DiskSpace {
    std::uint64_t total = 0;
    std::uint64_t free = 0;
    std::uint64_t available = 0;
};

// Byte totals of one device since it appeared: read and written for a disk,
// received and sent for a network interface.
struct ByteTotals {
    std::uint64_t in = 0;
    std::uint64_t out = 0;
    friend bool operator==(const ByteTotals&, const ByteTotals&) = default;
};
using DeviceTotals = std::map<QString, ByteTotals>;

struct BatteryReading {
    std::int64_t current = 0;   // charge or energy now, or a percent
    std::int64_t maximum = 100; // the same unit when full
    bool charging = false;
    std::int64_t minutesToEmpty = -1;
    std::int64_t minutesToFull = -1;
};

// The system's counters, read fresh on every call. Each reading answers none
// when its source cannot be read. Called on the sampler's worker thread, so an
// implementation keeps no state that another thread could touch.
class SystemCounters {
public:
    virtual ~SystemCounters() = default;
    virtual std::optional<CpuReading> cpu() = 0;
    virtual std::optional<MemoryReading> memory() = 0;
    // The machine's physical memory in bytes.
    virtual std::uint64_t physicalMemory() = 0;
    // The volume that holds the root folder.
    virtual std::optional<DiskSpace> rootDiskSpace() = 0;
    // Whole disks (no partitions), by name.
    virtual std::optional<DeviceTotals> diskTotals() = 0;
    // Interfaces that are up and not loopback, by name.
    virtual std::optional<DeviceTotals> networkTotals() = 0;
    // The machine's own battery; none without one.
    virtual std::optional<BatteryReading> battery() = 0;
};

} // namespace kelo::platform
