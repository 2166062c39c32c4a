#pragma once

#include <cstdlib>

namespace kelo::bench {

// A smoke run (scripts/bench.sh --smoke sets KELO_BENCH_SMOKE): each benchmark runs
// once, to show that it still works, and its figures mean nothing. Google Benchmark's
// own flags cannot shorten a benchmark that names its iterations or repetitions, so
// such a benchmark asks for runs(n) of them.
inline bool smoke() {
    static const bool on = [] {
        const char* value = std::getenv("KELO_BENCH_SMOKE");
        return value && *value && *value != '0';
    }();
    return on;
}

// `n` in a measuring run, 1 in a smoke run.
inline int runs(int n) {
    return smoke() ? 1 : n;
}

} // namespace kelo::bench
