#!/usr/bin/env bash
# Configures and builds Kelo (tests and benchmarks included) into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=()
# ccache makes rebuilds, and builds of several checkouts on one machine, cheap.
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$PWD")}
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
cmake --build build --parallel "$(nproc)"
