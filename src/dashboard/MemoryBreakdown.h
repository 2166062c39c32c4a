#pragma once

#include "platform/SystemCounters.h"

namespace kelo::dashboard {

struct MemoryBreakdown {
    std::uint64_t app = 0, wired = 0, compressed = 0, cached = 0, free = 0;
};

// The kernel's memory figures as the dashboard's five kinds, which together
// never exceed `total`:
// - cached: the page cache and buffers and reclaimable slab, less shared
//   memory (which cannot be dropped and so counts as the apps');
// - wired: the kernel's own unreclaimable slab, stacks and page tables;
// - compressed: what zswap holds in memory;
// - free: free pages;
// - app: everything else (anonymous and shared memory of the processes).
// When `total` is smaller than the sum, the kinds are cut in the order app,
// wired, compressed, cached, free.
MemoryBreakdown breakDown(const platform::MemoryReading& m, std::uint64_t total);

} // namespace kelo::dashboard
