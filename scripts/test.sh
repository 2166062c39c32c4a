#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: unit tests on fakes and
# end-to-end tests on private Xvfb desktops; meanwhile builds again under
# AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/), and then runs there
# the unit tests and the end-to-end tests CMakeLists.txt names
# (KELO_SANITIZED_E2E_TESTS), where any report fails its test. Exits non-zero
# when any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --test
# Code that warns does not pass: every warning in Kelo's code fails the build here.
export KELO_WERROR=ON
# An end-to-end test whose desktop cannot be had (no Xvfb, no window manager) fails
# here, naming what is missing, rather than skipping and counting as passed.
export KELO_E2E_REQUIRE_PREREQUISITES=1
bash scripts/build.sh
# The QML modules are checked by qmllint (their <module>_qmllint targets); any
# warning fails the run, as a compiler's does.
cmake --build build --target all_qmllint
log=$(mktemp)
asan_log=$(mktemp)
asan_build_log=$(mktemp)
trap 'rm -f "$log" "$asan_log" "$asan_build_log"' EXIT
status=0
# The sanitizer build compiles while the plain build's tests and benchmarks run:
# those mostly wait on their desktops, and the build, niced, takes the cores they
# leave idle. Its output is shown when it fails.
nice -n 10 bash scripts/build.sh --sanitize >"$asan_build_log" 2>&1 &
asan_build=$!
# Each end-to-end case is a test of its own and mostly waits on its desktop, so twice
# as many tests run at once as there are cores. A test's own TIMEOUT (a unit test
# program 600 s, an end-to-end case 300 s, 900 s under the sanitizers) holds over
# --timeout, which covers the script tests.
jobs=$((2 * $(nproc)))
(cd build && ctest --output-on-failure --parallel "$jobs" --timeout 300) 2>&1 | tee "$log" ||
    status=1
# The benchmarks run briefly as a smoke check; their figures are printed only.
bash scripts/bench.sh --smoke || status=1
if ! wait "$asan_build"; then
    cat "$asan_build_log"
    status=1
fi
# The sanitizers' options (every report fatal, the leak suppressions) come with the
# tests themselves, from the CMake option.
(cd build-asan && ctest --output-on-failure --parallel "$jobs" --timeout 300) 2>&1 |
    tee "$asan_log" || status=1

# The test counts, last, so that they are the closing lines of the run.
count() {
    local name=$1 file=$2 summary total failed
    summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$file" | tail -n 1 || true)
    if [ -z "$summary" ]; then
        echo "$name: no test summary"
        return 1
    fi
    total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
    failed=$(sed -E 's/.*passed, ([0-9]+) tests failed.*/\1/' <<<"$summary")
    echo "$name: $((total - failed)) passed, $failed failed"
}
count "ctest (sanitizers)" "$asan_log" || status=1
count ctest "$log" || status=1
exit $status
