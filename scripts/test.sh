#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: unit tests on fakes and
# end-to-end tests on private Xvfb desktops. Exits non-zero when any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
(cd build && ctest --output-on-failure --parallel "$(nproc)" --timeout 900)
# The benchmarks run briefly as a smoke check; their figures are printed only.
bash scripts/bench.sh --smoke
