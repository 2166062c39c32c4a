#!/usr/bin/env bash
# Configures and builds Kelo (tests and benchmarks included) into build/.
# --sanitize builds Kelo and its tests under AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ instead (no benchmarks).
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=()
# ccache makes rebuilds, and builds of several checkouts on one machine, cheap.
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$PWD")}
fi
if [ "${1:-}" = "--sanitize" ]; then
    # -O1 with line tables: what the sanitizers are meant to run at, and quicker
    # to build than a full debug build.
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DKELO_SANITIZE=ON -DKELO_BUILD_BENCH=OFF \
        "${launcher[@]}" >/dev/null
    cmake --build build-asan --parallel "$(nproc)"
    exit 0
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
cmake --build build --parallel "$(nproc)"
