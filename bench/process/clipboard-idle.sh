#!/usr/bin/env bash
# Idle CPU of the real kelo with its clipboard poll running, over 60 s (set
# KELO_IDLE_SECONDS), beside another clipboard manager, CopyQ, measured the same
# way in the same run when it is installed (bash scripts/install-deps.sh --peers).
# Each runs alone on its own private Xvfb + openbox desktop, after one copy so
# both have something in their history. Figures are printed only.
set -euo pipefail
cd "$(dirname "$0")/../.."
kelo=${KELO_BUILD_DIR:-build}/src/kelo
seconds=${KELO_IDLE_SECONDS:-60}
[ -x "$kelo" ] || { echo "clipboard-idle: build first"; exit 1; }

source scripts/lib/desktop.sh
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

desktop_start "$PWD" || { echo "clipboard-idle: no virtual desktop"; exit 1; }
desktop_private_home

# Prints the CPU share of process $2 (named $1) over the idle period.
idle_share() {
    local name=$1 pid=$2
    echo "one copy" | xclip -selection clipboard -i
    sleep 2
    local t0 t1
    t0=$(cpu_ticks "$pid")
    sleep "$seconds"
    t1=$(cpu_ticks "$pid")
    local ms=$(( (t1 - t0) * 1000 / hz ))
    awk -v n="$name" -v ms="$ms" -v s="$seconds" \
        'BEGIN { printf "%s idle CPU: %d ms over %d s = %.3f %% of a core\n", n, ms, s, ms / (s * 10) }'
}

"$kelo" >"$desktop_scratch/kelo.log" 2>&1 &
kelo_pid=$!
desktop_track $kelo_pid
wait_for 20 grep -q "Kelo is running" "$desktop_scratch/kelo.log" || { cat "$desktop_scratch/kelo.log"; exit 1; }
idle_share kelo $kelo_pid
kill $kelo_pid && wait $kelo_pid 2>/dev/null || true

if command -v copyq >/dev/null; then
    copyq >"$desktop_scratch/copyq.log" 2>&1 &
    copyq_pid=$!
    desktop_track $copyq_pid
    sleep 3
    idle_share copyq $copyq_pid
else
    echo "copyq: not installed, no comparison (bash scripts/install-deps.sh --peers)"
fi
