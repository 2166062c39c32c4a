#!/usr/bin/env bash
# A short guided tour of Kelo on a private virtual desktop, for machines with no
# display: starts Xvfb + openbox with two sample windows, runs Kelo there, plays
# the key combinations with xdotool (left half, repeat to cycle 2/3 and 1/3 with
# the partner following, grow, the app switcher), opens the dashboard from the tray icon, and
# saves a screenshot of every step under out/tour/. Everything it starts is stopped when it ends.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${KELO_BUILD_DIR:-$root/build}
kelo=$build/src/kelo
client=$build/tests/e2e/kelo-test-client
out=$root/out/tour

[ -x "$kelo" ] || { echo "tour: $kelo is not built (run scripts/build.sh)" >&2; exit 1; }
for tool in Xvfb openbox xdotool import; do
    command -v "$tool" >/dev/null || { echo "tour: $tool is missing (run scripts/install-deps.sh --test)" >&2; exit 1; }
done

source "$root/scripts/lib/desktop.sh"
desktop_start "$root" || { echo "tour: no virtual desktop" >&2; exit 1; }
xsetroot -solid '#2b2f36' 2>/dev/null || true

open_window() { # title colour geometry
    if [ -x "$client" ]; then
        "$client" --title "$1" --class "$1" --color "$2" --geometry "$3" >/dev/null 2>&1 &
    elif command -v xterm >/dev/null; then
        xterm -T "$1" -bg "#$2" -geometry 80x24 >/dev/null 2>&1 &
    else
        xclock -name "$1" -bg "#$2" -geometry "$3" >/dev/null 2>&1 &
    fi
    desktop_track $!
    wait_for 10 xdotool search --name "^$1\$"
}
open_window Mail 8a5a9e 640x480+700+300
open_window Editor 3c78b4 600x400+150+120
editor=$(xdotool search --name '^Editor$' | head -1)
xdotool windowactivate --sync "$editor"

desktop_private_home
QT_LOGGING_RULES="kelo.app.debug=true" "$kelo" >"$desktop_scratch/kelo.log" 2>&1 &
desktop_track $!
wait_for 15 grep -q "listening for key combinations" "$desktop_scratch/kelo.log" ||
    { echo "tour: Kelo did not start listening" >&2; cat "$desktop_scratch/kelo.log" >&2; exit 1; }

rm -rf "$out" && mkdir -p "$out"
shot() { import -window root "$out/$1.png"; echo "  $out/$1.png  $2"; }

echo "Kelo tour on $DISPLAY:"
shot 0-start "two windows, the Editor in front"
step() { # name keys description
    xdotool key "$2"
    sleep 0.3 # inside the 0.7 s flash, so the preview shows too
    shot "$1" "$3"
}
step 1-left-half ctrl+alt+super+Left "Ctrl+Alt+Super+←: Editor in the left half, Mail in the right half"
step 2-cycle-two-thirds ctrl+alt+super+Left "Ctrl+Alt+Super+← again: Editor 2/3, Mail 1/3"
step 3-cycle-one-third ctrl+alt+super+Left "Ctrl+Alt+Super+← again: Editor 1/3, Mail 2/3"
step 4-grow ctrl+alt+super+comma "Ctrl+Alt+Super+,: Editor grows to the next preset size, centred"
mail=$(xdotool search --name '^Mail$' | head -1)
xdotool windowactivate --sync "$mail"
xdotool windowactivate --sync "$editor"
step 5-switcher ctrl+alt+super+space "Ctrl+Alt+Super+Space: the app switcher over the recent apps, Editor first"
xdotool type --delay 40 mail
sleep 0.3
shot 6-switcher-search "typing \"mail\" narrows the list to Mail"
step 7-switched Return "Return: Mail on the left half, Editor, used before it, on the right"
sleep 1
shot 8-end "after the flash has faded"

# A panel with a tray comes up; Kelo's icon joins it and opens the dashboard.
if command -v trayer >/dev/null; then
    trayer --edge top --align right --SetDockType true --SetPartialStrut true --expand true \
        --widthtype request --height 24 --transparent false >/dev/null 2>&1 &
    desktop_track $!
    # The icon may still be on its way into the tray: click until the dashboard shows.
    for _ in $(seq 10); do
        sleep 0.5
        xdotool mousemove 1908 12 click 1
        wait_for 1 kelo_dashboard_mapped && break
    done
    sleep 2.5 # a few samples
    shot 9-dashboard "the tray icon opens the dashboard with live system status"
fi
echo "Screenshots are in $out"
