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

scratch=$(mktemp -d /tmp/kelo-footprint-XXXXXX)
pids=()
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
wait_for() { # seconds command...
    local deadline=$((SECONDS + $1)); shift
    until "$@" >/dev/null 2>&1; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.05
    done
}
ms() { date +%s%3N; }
status_kb() { awk -v k="$2:" '$1 == k { print $2 }' "/proc/$1/status"; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

exec 3>"$scratch/displayfd"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
pids+=($!)
wait_for 10 test -s "$scratch/displayfd" || { echo "footprint: Xvfb did not start"; exit 1; }
export DISPLAY=:$(head -1 "$scratch/displayfd")
unset WAYLAND_DISPLAY
export XDG_SESSION_TYPE=x11
openbox --config-file tests/e2e/harness/openbox-rc.xml >"$scratch/openbox.log" 2>&1 &
pids+=($!)
wm_ready() { xprop -root _NET_SUPPORTED | grep -q _NET_ACTIVE_WINDOW; }
wait_for 10 wm_ready || { echo "footprint: no openbox"; exit 1; }
"$client" --title Back --class Back --geometry 640x480+700+300 >/dev/null 2>&1 &
pids+=($!)
"$client" --title Front --class Front --geometry 600x400+150+120 >/dev/null 2>&1 &
pids+=($!)
wait_for 10 xdotool search --name '^Front$'
xdotool windowactivate --sync "$(xdotool search --name '^Front$' | head -1)"

export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config
export XDG_DATA_HOME=$scratch/home/.local/share XDG_RUNTIME_DIR=$scratch/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
start=$(ms)
"$kelo" >"$scratch/kelo.log" 2>&1 &
pid=$!
pids+=($pid)
wait_for 20 grep -q "Kelo is running" "$scratch/kelo.log" || { cat "$scratch/kelo.log"; exit 1; }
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
