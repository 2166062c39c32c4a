#!/usr/bin/env bash
# Configures and builds Kelo (tests and benchmarks included) into build/; with --app,
# Kelo alone (what scripts/run.sh needs, without the test packages), unless build/
# already holds the tests. --sanitize builds Kelo and its tests under
# AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ instead (no
# benchmarks).
# KELO_WERROR=ON in the environment makes any warning in Kelo's code fail either
# build (the test command sets it); a user's build only warns.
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
        -DKELO_WERROR="${KELO_WERROR:-OFF}" "${launcher[@]}" >/dev/null
    cmake --build build-asan --parallel "$(nproc)"
    exit 0
fi
parts=(-DKELO_BUILD_TESTS=ON -DKELO_BUILD_BENCH=ON)
if [ "${1:-}" = "--app" ] && ! grep -qs '^KELO_BUILD_TESTS:BOOL=ON' build/CMakeCache.txt; then
    parts=(-DKELO_BUILD_TESTS=OFF -DKELO_BUILD_BENCH=OFF)
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELO_WERROR="${KELO_WERROR:-OFF}" \
    "${launcher[@]}" "${parts[@]}" >/dev/null
cmake --build build --parallel "$(nproc)"
