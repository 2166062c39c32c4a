#!/usr/bin/env bash
# A short guided tour of Kelo on a private virtual desktop, for machines with no
# display: starts Xvfb + openbox with two sample windows, runs Kelo there, plays
# the key combinations with xdotool (left half, repeat to cycle 2/3 and 1/3 with
# the partner following, grow) and saves a screenshot of every step under
# out/tour/. Everything it starts is stopped when it ends.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${KELO_BUILD_DIR:-$root/build}
kelo=$build/src/kelo
client=$build/tests/e2e/kelo-test-client
out=$root/out/tour

[ -x "$kelo" ] || { echo "tour: $kelo is not built (run scripts/build.sh)" >&2; exit 1; }
for tool in Xvfb openbox xdotool import; do
    command -v "$tool" >/dev/null || { echo "tour: $tool is missing (run scripts/install-deps.sh)" >&2; exit 1; }
done

scratch=$(mktemp -d /tmp/kelo-tour-XXXXXX)
pids=()
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

# Waits up to $1 seconds for the command that follows to succeed.
wait_for() {
    local deadline=$((SECONDS + $1)); shift
    until "$@" >/dev/null 2>&1; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.1
    done
}

# A display number nobody uses.
n=90
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
export DISPLAY=:$n
unset WAYLAND_DISPLAY
export XDG_SESSION_TYPE=x11

Xvfb "$DISPLAY" -screen 0 1920x1080x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
pids+=($!)
wait_for 10 xdpyinfo || { echo "tour: Xvfb did not start" >&2; cat "$scratch/xvfb.log" >&2; exit 1; }

# The test configuration: openbox's own Ctrl+Alt bindings would take the keys.
openbox --config-file "$root/tests/e2e/harness/openbox-rc.xml" >"$scratch/openbox.log" 2>&1 &
pids+=($!)
wait_for 10 xprop -root _NET_SUPPORTING_WM_CHECK || { echo "tour: openbox did not start" >&2; exit 1; }
xsetroot -solid '#2b2f36' 2>/dev/null || true

open_window() { # title colour geometry
    if [ -x "$client" ]; then
        "$client" --title "$1" --class "$1" --color "$2" --geometry "$3" >/dev/null 2>&1 &
    elif command -v xterm >/dev/null; then
        xterm -T "$1" -bg "#$2" -geometry 80x24 >/dev/null 2>&1 &
    else
        xclock -name "$1" -bg "#$2" -geometry "$3" >/dev/null 2>&1 &
    fi
    pids+=($!)
    wait_for 10 xdotool search --name "^$1\$"
}
open_window Mail 8a5a9e 640x480+700+300
open_window Editor 3c78b4 600x400+150+120
editor=$(xdotool search --name '^Editor$' | head -1)
xdotool windowactivate --sync "$editor"

export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config XDG_DATA_HOME=$scratch/home/.local/share
export XDG_RUNTIME_DIR=$scratch/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
QT_LOGGING_RULES="kelo.app.debug=true" "$kelo" >"$scratch/kelo.log" 2>&1 &
pids+=($!)
wait_for 15 grep -q "listening for key combinations" "$scratch/kelo.log" ||
    { echo "tour: Kelo did not start listening" >&2; cat "$scratch/kelo.log" >&2; exit 1; }

rm -rf "$out" && mkdir -p "$out"
shot() { import -window root "$out/$1.png"; echo "  $out/$1.png  $2"; }

echo "Kelo tour on $DISPLAY:"
shot 0-start "two windows, the Editor in front"
step() { # name keys description
    xdotool key "$2"
    sleep 0.3 # inside the 0.7 s flash, so the preview shows too
    shot "$1" "$3"
}
step 1-left-half ctrl+alt+Left "⌃⌥←: Editor in the left half, Mail in the right half"
step 2-cycle-two-thirds ctrl+alt+Left "⌃⌥← again: Editor 2/3, Mail 1/3"
step 3-cycle-one-third ctrl+alt+Left "⌃⌥← again: Editor 1/3, Mail 2/3"
step 4-grow ctrl+alt+shift+comma "⌃⌥⇧,: Editor grows to the next preset size, centred"
sleep 1
shot 5-end "after the flash has faded"
echo "Screenshots are in $out"
