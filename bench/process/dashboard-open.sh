#!/usr/bin/env bash
# CPU of the real kelo with its dashboard open, beside two system monitors
# showing the same machine over the same minute: btop (its 2 s default, the
# dashboard's own rhythm) and `top -d 1`, each in a terminal of its own, all
# three running at once. Kelo runs on a private Xvfb + openbox desktop with a
# tray; the popover is opened from its icon and left open. Ticks are read from
# /proc/<pid>/stat. Set KELO_OPEN_SECONDS (60) and KELO_DASHBOARD_TAB
# (overview, system or productivity). btop comes with
# `bash scripts/install-deps.sh --peers`. Figures are printed only.
set -euo pipefail
cd "$(dirname "$0")/../.."
kelo=${KELO_BUILD_DIR:-build}/src/kelo
seconds=${KELO_OPEN_SECONDS:-60}
tab=${KELO_DASHBOARD_TAB:-overview}
[ -x "$kelo" ] || { echo "dashboard-open: build first"; exit 1; }

source scripts/lib/desktop.sh
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

desktop_start "$PWD" || { echo "dashboard-open: no virtual desktop"; exit 1; }
trayer --edge top --align right --SetDockType true --SetPartialStrut true --expand true \
    --widthtype request --height 24 --transparent false >/dev/null 2>&1 &
desktop_track $!
wait_for 10 xdotool search --classname trayer || true
desktop_private_home
# A sound server of its own with one silent output, so the dashboard shows its
# volume row (and follows the server) as on a desktop with sound.
sound=none
if command -v pulseaudio >/dev/null && command -v pactl >/dev/null; then
    mkdir -p "$desktop_scratch/pulse"
    HOME=$desktop_scratch/pulse XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR pulseaudio --daemonize=no \
        --exit-idle-time=-1 --system=false --use-pid-file=false --disable-shm=true -n \
        --load="module-native-protocol-unix auth-anonymous=1 socket=$desktop_scratch/pulse/native" \
        --load="module-null-sink sink_name=nullsink" --load=module-always-sink \
        >"$desktop_scratch/pulse/log" 2>&1 &
    desktop_track $!
    export PULSE_SERVER=unix:$desktop_scratch/pulse/native
    wait_for 10 pactl info && sound="a private null sink"
fi
mkdir -p "$XDG_CONFIG_HOME/Kelo"
printf '[General]\npopoverTab=%s\n' "$tab" >"$XDG_CONFIG_HOME/Kelo/Kelo.conf"

"$kelo" >"$desktop_scratch/kelo.log" 2>&1 &
kelo_pid=$!
desktop_track $kelo_pid
wait_for 20 grep -q "Kelo is running" "$desktop_scratch/kelo.log" || { cat "$desktop_scratch/kelo.log"; exit 1; }
# The icon may still be on its way into the tray: click until the popover shows.
for _ in 1 2 3 4 5; do
    xdotool mousemove 1908 12 click 1
    wait_for 3 kelo_dashboard_mapped && break
done
kelo_dashboard_mapped || { echo "dashboard-open: the dashboard did not open"; exit 1; }
# The pointer leaves the icon but stays over nothing of the popover.
xdotool mousemove 1000 900

# The peers, each in its own terminal, on the same machine at the same time.
names=(kelo)
pids=($kelo_pid)
start_peer() {
    local name=$1; shift
    python3 bench/process/in-terminal.py "$@" >"$desktop_scratch/$name.pid" 2>/dev/null &
    desktop_track $!
    wait_for 5 test -s "$desktop_scratch/$name.pid"
    names+=("$name")
    pids+=("$(head -1 "$desktop_scratch/$name.pid")")
}
if command -v btop >/dev/null; then
    start_peer btop btop
else
    echo "btop: not installed, no comparison (bash scripts/install-deps.sh --peers)"
fi
start_peer "top -d 1" top -d 1

sleep 3 # every one has drawn its first screens
t0=()
for p in "${pids[@]}"; do t0+=("$(cpu_ticks "$p")"); done
sleep "$seconds"
t1=()
for p in "${pids[@]}"; do t1+=("$(cpu_ticks "$p")"); done
kelo_dashboard_mapped || echo "dashboard-open: the dashboard closed during the run; figures are not of an open one"

echo "CPU over the same $seconds s, dashboard on its $tab tab, sound: $sound ($hz ticks a second):"
kelo_ticks=$((t1[0] - t0[0]))
for i in "${!names[@]}"; do
    ticks=$((t1[i] - t0[i]))
    awk -v n="${names[i]}" -v t="$ticks" -v s="$seconds" -v hz="$hz" -v k="$kelo_ticks" \
        'BEGIN { printf "  %-9s %5d ticks = %6.2f ticks/s = %5.2f %% of a core", n, t, t / s, t * 100 / (s * hz);
                 if (n != "kelo") printf "   (kelo: %s)", (t > 0 ? sprintf("%.2f x", k / t) : "n/a");
                 printf "\n" }'
done
