#!/usr/bin/env bash
# Whole-process figures of the real kelo on a private Xvfb + openbox desktop:
# time to a running launch, resident memory after start and after 40 key snaps,
# the CPU time it spends idle for 5 s (wake-ups that cost battery all day), and the
# dashboard: tray click to the popover mapped, and resident memory once it has shown,
# then once every panel has been opened (with what each panel's first opening added).
# Beside it a bare Qt Quick program with one window (the floor Qt and its libraries
# set), and, where CopyQ is installed
# (scripts/install-deps.sh --peers), CopyQ's server on the same desktop: the clipboard
# manager a user would compare Kelo's weight with. Figures are printed only.
set -euo pipefail
cd "$(dirname "$0")/../.."
kelo=${KELO_BUILD_DIR:-build}/src/kelo
client=${KELO_BUILD_DIR:-build}/tests/e2e/kelo-test-client
[ -x "$kelo" ] && [ -x "$client" ] || { echo "footprint: build first"; exit 1; }

source scripts/lib/desktop.sh
ms() { date +%s%3N; }
status_kb() { awk -v k="$2:" '$1 == k { print $2 }' "/proc/$1/status"; }
mib() { awk -v kb="$1" 'BEGIN { printf "%.1f", kb / 1024 }'; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# A smoke run (KELO_BENCH_SMOKE) only shows that every step still works: its pauses
# are short and it snaps twice, so its figures mean nothing.
smoke=${KELO_BENCH_SMOKE:-}
pause() { if [ -n "$smoke" ]; then sleep 0.2; else sleep "$1"; fi; }
snaps=20
[ -z "$smoke" ] || snaps=1

desktop_start "$PWD" || { echo "footprint: no virtual desktop"; exit 1; }
"$client" --title Back --class Back --geometry 640x480+700+300 >/dev/null 2>&1 &
desktop_track $!
"$client" --title Front --class Front --geometry 600x400+150+120 >/dev/null 2>&1 &
desktop_track $!
wait_for 10 xdotool search --name '^Front$'
xdotool windowactivate --sync "$(xdotool search --name '^Front$' | head -1)"

# A tray host, so the dashboard can be opened from its icon.
trayer --edge top --align right --SetDockType true --SetPartialStrut true --expand true \
    --widthtype request --height 24 --transparent false >/dev/null 2>&1 &
desktop_track $!
wait_for 10 xdotool search --classname trayer || true

desktop_private_home
start=$(ms)
"$kelo" >"$desktop_scratch/kelo.log" 2>&1 &
pid=$!
desktop_track $pid
wait_for 20 grep -q "Kelo is running" "$desktop_scratch/kelo.log" || { cat "$desktop_scratch/kelo.log"; exit 1; }
ready=$(ms)
pause 1
rss_start=$(status_kb $pid VmRSS)
anon_start=$(status_kb $pid RssAnon)
for i in $(seq $snaps); do xdotool key ctrl+alt+super+Left; xdotool key ctrl+alt+super+Right; done
pause 1.5
rss_snaps=$(status_kb $pid VmRSS)
hwm=$(status_kb $pid VmHWM)
t0=$(cpu_ticks $pid)
idle_start=$(ms)
pause 5
idle_s=$(awk -v ms=$(($(ms) - idle_start)) 'BEGIN { printf "%.1f ", ms / 1000 }')
t1=$(cpu_ticks $pid)
hz=$(getconf CLK_TCK)

open_ms=none
click=$(ms)
xdotool mousemove 1908 12 click 1
until kelo_dashboard_mapped; do [ $(($(ms) - click)) -lt 5000 ] || break; done
kelo_dashboard_mapped && open_ms=$(($(ms) - click))
pause 2.5 # a few samples drawn
rss_dashboard=$(status_kb $pid VmRSS)
xdotool mousemove 300 700 click 1
wait_for 5 sh -c '! xdotool search --onlyvisible --classname kelo | grep -q .' || true
# Again, now that the window exists: the cost of every later opening.
reopen_ms=none
click=$(ms)
xdotool mousemove 1908 12 click 1
until kelo_dashboard_mapped; do [ $(($(ms) - click)) -lt 5000 ] || break; done
kelo_dashboard_mapped && reopen_ms=$(($(ms) - click))
xdotool mousemove 300 700 click 1
pause 1
rss_before_panels=$(status_kb $pid VmRSS)
# Every floating panel once, each opened by its keys and closed with Escape; what
# each first opening added, read once it has closed again.
panel_figures=""
for panel in "switcher ctrl+alt+super+space" "palette alt+super+space" "clipboard alt+super+v"; do
    set -- $panel
    before=$(status_kb $pid VmRSS)
    xdotool key "$2"
    pause 1.5
    open_kb=$(status_kb $pid VmRSS)
    xdotool key Escape
    pause 1
    panel_figures+="$1 +$(mib $((open_kb - before))) MiB open, +$(mib $(($(status_kb $pid VmRSS) - before))) MiB closed; "
done
rss_panels=$(status_kb $pid VmRSS)
# What one poll of the window list costs, which both figures include.
poll_start=$(ms); kelo_dashboard_mapped || true; poll_ms=$(($(ms) - poll_start))
echo "kelo launch to running: $((ready - start)) ms"
echo "kelo resident after start: $(mib $rss_start) MiB (anonymous $(mib $anon_start) MiB); after $((2 * snaps)) snaps: $(mib $rss_snaps) MiB; peak $(mib $hwm) MiB"
echo "kelo CPU while idle: $(( (t1 - t0) * 1000 / hz )) ms over ${idle_s}s"
echo "kelo tray click to dashboard mapped: first $open_ms ms, again $reopen_ms ms (polled through xdotool at $poll_ms ms a poll, so upper bounds)"
echo "kelo resident with the dashboard shown: $((rss_dashboard / 1024)) MiB (before it first showed: $((rss_snaps / 1024)) MiB)"
echo "kelo resident once every panel has opened: $(mib $rss_panels) MiB (from $(mib $rss_before_panels) MiB: ${panel_figures%; })"

# The floor: a bare Qt Quick program with one small window, as kelo draws it, on the
# same desktop. What no change to kelo can go under.
floor=${KELO_BUILD_DIR:-build}/bench/process/kelo-qt-floor
if [ -x "$floor" ]; then
    for kind in "" --widgets; do
        "$floor" $kind >"$desktop_scratch/floor.log" 2>&1 &
        floor_pid=$!
        desktop_track $floor_pid
        if wait_for 20 grep -q "floor shown" "$desktop_scratch/floor.log"; then
            pause 1
            echo "floor (QGuiApplication${kind:+ as QApplication} + one QQuickView) resident: $(mib $(status_kb $floor_pid VmRSS)) MiB (anonymous $(mib $(status_kb $floor_pid RssAnon)) MiB)"
        else
            echo "floor: did not show"
        fi
        kill $floor_pid 2>/dev/null || true
    done
fi

# The peer, on the same desktop with its own private settings.
if command -v copyq >/dev/null; then
    export COPYQ_SETTINGS_PATH=$desktop_scratch/copyq
    copyq >"$desktop_scratch/copyq.log" 2>&1 &
    peer=$!
    desktop_track $peer
    if wait_for 20 sh -c 'copyq size >/dev/null 2>&1'; then
        pause 1
        echo "copyq resident after start: $(mib $(status_kb $peer VmRSS)) MiB (anonymous $(mib $(status_kb $peer RssAnon)) MiB)"
    else
        echo "copyq: its server did not start"
    fi
    copyq exit >/dev/null 2>&1 || true
else
    echo "copyq: not installed (scripts/install-deps.sh --peers), no peer figure"
fi
