#pragma once

#include "platform/SystemCounters.h"

#include <string>

namespace kelo::platform {

// The counters of procfs and sysfs under a root folder ("/" on a running
// system, a fixture tree in tests): /proc/stat, /proc/meminfo, /proc/diskstats,
// /proc/net/dev, /sys/block, /sys/class/net and /sys/class/power_supply. Every
// counter is 64-bit. Holds nothing between calls, so it is safe on any thread.
class ProcSystemCounters : public SystemCounters {
public:
    explicit ProcSystemCounters(std::string root = "/");

    std::optional<CpuReading> cpu() override;
    std::optional<MemoryReading> memory() override;
    std::uint64_t physicalMemory() override;
    std::optional<DiskSpace> rootDiskSpace() override;
    std::optional<DeviceTotals> diskTotals() override;
    std::optional<DeviceTotals> networkTotals() override;
    std::optional<BatteryReading> battery() override;

private:
    std::string path(const char* relative) const;
    std::string root_;
};

} // namespace kelo::platform
