#!/usr/bin/env bash
# Configures and builds Kelo (tests and benchmarks included) into build/; with --app,
# Kelo alone (what scripts/run.sh needs, without the test packages), unless build/
# already holds the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=()
# ccache makes rebuilds, and builds of several checkouts on one machine, cheap.
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$PWD")}
fi
parts=(-DKELO_BUILD_TESTS=ON -DKELO_BUILD_BENCH=ON)
if [ "${1:-}" = "--app" ] && ! grep -qs '^KELO_BUILD_TESTS:BOOL=ON' build/CMakeCache.txt; then
    parts=(-DKELO_BUILD_TESTS=OFF -DKELO_BUILD_BENCH=OFF)
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" "${parts[@]}" >/dev/null
cmake --build build --parallel "$(nproc)"
