#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: unit tests on fakes and
# end-to-end tests on private Xvfb desktops. Exits non-zero when any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --test
# Code that warns does not pass: every warning in Kelo's code fails the build here.
export KELO_WERROR=ON
bash scripts/build.sh
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
(cd build && ctest --output-on-failure --parallel "$(nproc)" --timeout 900) 2>&1 | tee "$log" ||
    status=1
# The benchmarks run briefly as a smoke check; their figures are printed only.
bash scripts/bench.sh --smoke || status=1
# The test count, last, so that it is the closing line of the run.
summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1 || true)
if [ -n "$summary" ]; then
    total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
    failed=$(sed -E 's/.*passed, ([0-9]+) tests failed.*/\1/' <<<"$summary")
    echo "ctest: $((total - failed)) passed, $failed failed"
else
    echo "ctest: no test summary"
    status=1
fi
exit $status
