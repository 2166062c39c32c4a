#!/usr/bin/env bash
# Runs the benchmarks and prints their figures. --smoke runs each one once, as a
# check that it still works (figures that mean nothing): KELO_BENCH_SMOKE tells the
# benchmarks that name their iterations or repetitions to run one (bench/support/Smoke.h),
# and the footprint run to skip its waits.
set -uo pipefail
cd "$(dirname "$0")/.."
args=()
if [ "${1:-}" = "--smoke" ]; then
  args=(--benchmark_min_time=0.01 --benchmark_repetitions=1)
  export KELO_BENCH_SMOKE=1
fi
status=0
for b in build/bench/*/bench_* build/bench/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" "${args[@]}" || { echo "benchmark $(basename "$b") failed"; status=1; }
done
# Whole-process figures of the real program on a private desktop.
if [ -x build/src/kelo ]; then
  echo "== footprint"
  bash bench/process/footprint.sh || echo "footprint: no figures this time"
fi
exit $status
