/*
 * Sorts the kernel's memory counters into five kinds and caps their sum at the given total.
 */
#include "dashboard/MemoryBreakdown.h"

#include <algorithm>

namespace kelo::dashboard {

namespace {
// Saturating subtraction: a smaller first value gives 0 instead of wrapping around.
std::uint64_t minus(std::uint64_t a, std::uint64_t b) {
    return a > b ? a - b : 0;
}
} // namespace

MemoryBreakdown breakDown(const platform::MemoryReading& m, std::uint64_t total) {
    std::uint64_t cached = minus(m.buffers + m.cached + m.reclaimableSlab, m.shared);
    std::uint64_t wired = m.unreclaimableSlab + m.kernelStack + m.pageTables;
    std::uint64_t compressed = m.zswap;
    std::uint64_t free = m.free;
    // App memory is whatever the kernel's total leaves after the other four kinds; if they exceed
    // it, app is 0.
    std::uint64_t app = minus(m.total, free + cached + wired + compressed);

    MemoryBreakdown out;
    std::uint64_t left = total;
    auto take = [&](std::uint64_t v) {
        v = std::min(v, left);
        left -= v;
        return v;
    };
    out.app = take(app);
    out.wired = take(wired);
    out.compressed = take(compressed);
    out.cached = take(cached);
    out.free = take(free);
    return out;
}

} // namespace kelo::dashboard
