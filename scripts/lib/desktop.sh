# A private virtual desktop (Xvfb + openbox with the test configuration) for the
# tour and the whole-process figures. Source it, then call desktop_start; every
# process recorded with desktop_track is stopped, and the scratch folder
# removed, when the script exits.

desktop_scratch=$(mktemp -d /tmp/kelo-desktop-XXXXXX)
desktop_pids=()

desktop_cleanup() {
    for ((i = ${#desktop_pids[@]} - 1; i >= 0; i--)); do kill "${desktop_pids[i]}" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$desktop_scratch"
}
trap desktop_cleanup EXIT

desktop_track() { desktop_pids+=("$1"); }

# Waits up to $1 seconds for the command that follows to succeed.
wait_for() {
    local deadline=$((SECONDS + $1)); shift
    until "$@" >/dev/null 2>&1; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.05
    done
}

_desktop_wm_ready() { xprop -root _NET_SUPPORTED | grep -q _NET_ACTIVE_WINDOW; }

# Starts Xvfb on a display it picks itself and openbox on it; exports DISPLAY.
# $1 is the repository root (for openbox's test configuration).
desktop_start() {
    local root=$1
    exec {fd}>"$desktop_scratch/displayfd"
    Xvfb -displayfd "$fd" -screen 0 1920x1080x24 -nolisten tcp >"$desktop_scratch/xvfb.log" 2>&1 &
    desktop_track $!
    wait_for 10 test -s "$desktop_scratch/displayfd" ||
        { echo "Xvfb did not start" >&2; cat "$desktop_scratch/xvfb.log" >&2; return 1; }
    export DISPLAY=:$(head -1 "$desktop_scratch/displayfd")
    unset WAYLAND_DISPLAY
    export XDG_SESSION_TYPE=x11
    # The test configuration: openbox's own Ctrl+Alt bindings would take the keys.
    openbox --config-file "$root/tests/e2e/harness/openbox-rc.xml" >"$desktop_scratch/openbox.log" 2>&1 &
    desktop_track $!
    wait_for 10 _desktop_wm_ready || { echo "openbox did not start" >&2; return 1; }
}

# A private HOME and XDG folders for kelo, so the user's own settings are untouched.
desktop_private_home() {
    export HOME=$desktop_scratch/home XDG_CONFIG_HOME=$desktop_scratch/home/.config
    export XDG_DATA_HOME=$desktop_scratch/home/.local/share XDG_RUNTIME_DIR=$desktop_scratch/runtime
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
    # Nor the user's sound: no server to reach.
    export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/no-sound-server
}

# Whether Kelo's dashboard (its 380 x 600 popover) is mapped.
kelo_dashboard_mapped() {
    local w
    for w in $(xdotool search --onlyvisible --classname kelo 2>/dev/null); do
        xdotool getwindowgeometry "$w" 2>/dev/null | grep -q 'Geometry: 380x600' && return 0
    done
    return 1
}
