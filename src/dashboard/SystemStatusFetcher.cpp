#include "dashboard/SystemStatusFetcher.h"

#include "dashboard/MemoryBreakdown.h"

#include <algorithm>

namespace kelo::dashboard {

namespace {

// A counter that fell (reset, or a device replaced under the same name) has
// no true increase to report: it adds nothing.
std::uint64_t increase(std::uint64_t now, std::uint64_t before) {
    return now >= before ? now - before : 0;
}

struct Delta {
    std::uint64_t user, system, idle, nice;
    std::uint64_t total() const { return user + system + idle + nice; }
};

Delta delta(const platform::CpuTicks& now, const platform::CpuTicks& before) {
    return {increase(now.user, before.user), increase(now.system, before.system),
            increase(now.idle, before.idle), increase(now.nice, before.nice)};
}

} // namespace

SystemStatusFetcher::SystemStatusFetcher(platform::SystemCounters& counters, Clock now)
    : counters_(counters), now_(std::move(now)) {}

void SystemStatusFetcher::resetBaselines() {
    prevCPU_ = {};
    prevCores_.clear();
    prevNet_ = {};
    prevDisk_ = {};
    diskTick_ = 0;
    lastDiskSpeeds_ = {};
}

SystemStatus SystemStatusFetcher::fetch() {
    SystemStatus s;
    auto cpu = counters_.cpu();
    readCPU(cpu, s);
    readPerCoreCPU(cpu, s);
    readMemory(s);
    readDiskUsage(s);
    Rates disk = diskRates();
    s.diskReadSpeed = disk.in;
    s.diskWriteSpeed = disk.out;
    Rates net = networkRates();
    s.netDownSpeed = net.in;
    s.netUpSpeed = net.out;
    readBattery(s);
    return s;
}

void SystemStatusFetcher::readCPU(const std::optional<platform::CpuReading>& r, SystemStatus& s) {
    if (!r)
        return;
    // The first baseline is all zeros: the first sample is the load since boot.
    Delta d = delta(r->total, prevCPU_);
    prevCPU_ = r->total;
    std::uint64_t total = d.total();
    if (total == 0)
        return;
    s.cpuUser = double(d.user + d.nice) / double(total) * 100.0;
    s.cpuSystem = double(d.system) / double(total) * 100.0;
    s.cpuPercent = s.cpuUser + s.cpuSystem;
}

void SystemStatusFetcher::readPerCoreCPU(const std::optional<platform::CpuReading>& r,
                                         SystemStatus& s) {
    if (!r)
        return;
    // By processor number: a processor taken offline drops out of the list,
    // and one that comes back starts at 0 rather than being compared with
    // another processor's counters.
    for (const auto& [number, ticks] : r->cores) {
        auto before = prevCores_.find(number);
        if (before == prevCores_.end()) {
            s.cpuPerCore.push_back(0);
            continue;
        }
        Delta d = delta(ticks, before->second);
        std::uint64_t busy = d.user + d.system + d.nice;
        std::uint64_t total = busy + d.idle;
        s.cpuPerCore.push_back(total == 0 ? 0 : double(busy) / double(total) * 100.0);
    }
    prevCores_ = r->cores;
}

void SystemStatusFetcher::readMemory(SystemStatus& s) {
    s.memTotal = counters_.physicalMemory();
    auto m = counters_.memory();
    if (!m)
        return;
    MemoryBreakdown b = breakDown(*m, s.memTotal);
    s.memApp = b.app;
    s.memWired = b.wired;
    s.memCompressed = b.compressed;
    s.memCached = b.cached;
    s.memFree = b.free;
    s.swapTotal = m->swapTotal;
    s.swapUsed = increase(m->swapTotal, m->swapFree);
}

void SystemStatusFetcher::readDiskUsage(SystemStatus& s) {
    auto space = counters_.rootDiskSpace();
    if (!space)
        return;
    // As df counts it: used is what files take, so the blocks reserved for
    // root are not "used" (on ext4 they are 5 % of the volume, often far more
    // than the files themselves).
    s.diskTotal = space->total;
    s.diskUsed = space->free >= space->total ? 0 : space->total - space->free;
    s.diskAvailable = std::min(space->available, space->total);
}

SystemStatusFetcher::Rates
SystemStatusFetcher::ratesSince(Baseline& base, const std::optional<platform::DeviceTotals>& now,
                                std::chrono::steady_clock::time_point at) {
    Rates rates;
    // A failed read counts as no devices: the next good read then starts
    // every device afresh instead of reporting its whole total as new bytes.
    platform::DeviceTotals current = now.value_or(platform::DeviceTotals{});
    double dt = std::chrono::duration<double>(at - base.at).count();
    if (base.valid && dt > 0) {
        std::uint64_t in = 0, out = 0;
        // Only devices seen both times count: one that appeared is measured
        // from its next interval, one that vanished adds nothing.
        for (const auto& [name, totals] : current) {
            auto before = base.totals.find(name);
            if (before == base.totals.end())
                continue;
            in += increase(totals.in, before->second.in);
            out += increase(totals.out, before->second.out);
        }
        rates = {double(in) / dt, double(out) / dt};
    }
    base = {std::move(current), at, true};
    return rates;
}

SystemStatusFetcher::Rates SystemStatusFetcher::diskRates() {
    // The disk counters are read on every second sample only; the samples in
    // between repeat the last rates.
    if (++diskTick_ % 2 != 0)
        return lastDiskSpeeds_;
    auto totals = counters_.diskTotals();
    lastDiskSpeeds_ = ratesSince(prevDisk_, totals, now_());
    return lastDiskSpeeds_;
}

SystemStatusFetcher::Rates SystemStatusFetcher::networkRates() {
    auto totals = counters_.networkTotals();
    return ratesSince(prevNet_, totals, now_());
}

void SystemStatusFetcher::readBattery(SystemStatus& s) {
    auto b = counters_.battery();
    if (!b)
        return;
    s.hasBattery = true;
    s.isCharging = b->charging;
    s.batteryPercent =
        b->maximum >= 1 ? std::clamp<std::int64_t>(b->current * 100 / b->maximum, 0, 100) : 0;
    s.batteryMinutesRemain = b->charging ? b->minutesToFull : b->minutesToEmpty;
}

} // namespace kelo::dashboard
