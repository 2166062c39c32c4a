#pragma once

#include "dashboard/SystemStatus.h"
#include "platform/SystemCounters.h"

#include <chrono>
#include <functional>
#include <map>

namespace kelo::dashboard {

// Turns two readings of the system's counters into one sample: loads and rates
// over the interval since the previous call. Its state carries from one call
// to the next; it is used on the sampler's worker thread only.
class SystemStatusFetcher {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    SystemStatusFetcher(platform::SystemCounters& counters, Clock now);

    SystemStatus fetch();
    // Forgets every previous reading, so the next sample is like the run's
    // first: rates measured from a reading taken long ago would not be live.
    void resetBaselines();

private:
    // The previous byte totals of every device, and when they were read.
    struct Baseline {
        platform::DeviceTotals totals;
        std::chrono::steady_clock::time_point at;
        bool valid = false;
    };
    struct Rates {
        double in = 0, out = 0;
    };

    void readCPU(const std::optional<platform::CpuReading>& r, SystemStatus& s);
    void readPerCoreCPU(const std::optional<platform::CpuReading>& r, SystemStatus& s);
    void readMemory(SystemStatus& s);
    void readDiskUsage(SystemStatus& s);
    Rates diskRates();
    Rates networkRates();
    void readBattery(SystemStatus& s);
    static Rates ratesSince(Baseline& base, const std::optional<platform::DeviceTotals>& now,
                            std::chrono::steady_clock::time_point at);

    platform::SystemCounters& counters_;
    Clock now_;
    platform::CpuTicks prevCPU_;
    std::map<int, platform::CpuTicks> prevCores_;
    Baseline prevNet_;
    Baseline prevDisk_;
    std::int64_t diskTick_ = 0;
    Rates lastDiskSpeeds_;
};

} // namespace kelo::dashboard
