#!/usr/bin/env bash
# Whole-process figures of the real kelo on a private Xvfb + openbox desktop:
# time to a running launch, resident memory after start and after 40 key snaps,
# and the CPU time it spends idle for 5 s (wake-ups that cost battery all day).
# Figures are printed only.
set -euo pipefail
cd "$(dirname "$0")/../.."
kelo=${KELO_BUILD_DIR:-build}/src/kelo
client=${KELO_BUILD_DIR:-build}/tests/e2e/kelo-test-client
[ -x "$kelo" ] && [ -x "$client" ] || { echo "footprint: build first"; exit 1; }

source scripts/lib/desktop.sh
ms() { date +%s%3N; }
status_kb() { awk -v k="$2:" '$1 == k { print $2 }' "/proc/$1/status"; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

desktop_start "$PWD" || { echo "footprint: no virtual desktop"; exit 1; }
"$client" --title Back --class Back --geometry 640x480+700+300 >/dev/null 2>&1 &
desktop_track $!
"$client" --title Front --class Front --geometry 600x400+150+120 >/dev/null 2>&1 &
desktop_track $!
wait_for 10 xdotool search --name '^Front$'
xdotool windowactivate --sync "$(xdotool search --name '^Front$' | head -1)"

desktop_private_home
start=$(ms)
"$kelo" >"$desktop_scratch/kelo.log" 2>&1 &
pid=$!
desktop_track $pid
wait_for 20 grep -q "Kelo is running" "$desktop_scratch/kelo.log" || { cat "$desktop_scratch/kelo.log"; exit 1; }
ready=$(ms)
sleep 1
rss_start=$(status_kb $pid VmRSS)
for i in $(seq 20); do xdotool key ctrl+alt+Left; xdotool key ctrl+alt+Right; done
sleep 1.5
rss_snaps=$(status_kb $pid VmRSS)
hwm=$(status_kb $pid VmHWM)
t0=$(cpu_ticks $pid)
sleep 5
t1=$(cpu_ticks $pid)
hz=$(getconf CLK_TCK)
echo "kelo launch to running: $((ready - start)) ms"
echo "kelo resident after start: $((rss_start / 1024)) MiB; after 40 snaps: $((rss_snaps / 1024)) MiB; peak $((hwm / 1024)) MiB"
echo "kelo CPU while idle: $(( (t1 - t0) * 1000 / hz )) ms over 5 s"
