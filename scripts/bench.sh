#!/usr/bin/env bash
# Runs the benchmarks and prints their figures. --smoke runs each one briefly.
set -uo pipefail
cd "$(dirname "$0")/.."
args=()
if [ "${1:-}" = "--smoke" ]; then args=(--benchmark_min_time=0.01); fi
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
