#!/usr/bin/env bash
# Copies and the clipboard history, for the real kelo and, in the same run when it
# is installed (bash scripts/install-deps.sh --peers), CopyQ, each alone on its own
# private Xvfb + openbox desktop:
#   - copy -> entry: from a scripted owner taking the clipboard (its own monotonic
#     stamp) to the copy standing in the history (kelo: its store file, read with
#     SQLite every millisecond; CopyQ: its newest item, read every 5 ms by a script
#     inside CopyQ that stamps it as it sees it; each look's own cost is printed);
#   - a flood: 10,000 copies 5 ms apart (KELO_FLOOD_COPIES), the CPU time the
#     manager spent from the first copy until 2 s after the last, and how many of
#     the copies it recorded.
# KELO_BUILD_DIR picks the build (another checkout's, for a before/after figure).
# Figures are printed only.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${KELO_BUILD_DIR:-build}
kelo=$build/src/kelo
owner=${KELO_OWNER:-build/tests/e2e/kelo-clipboard-owner}
probes=${KELO_LATENCY_COPIES:-20}
flood=${KELO_FLOOD_COPIES:-10000}
[ -x "$kelo" ] && [ -x "$owner" ] || { echo "clipboard-copies: build first"; exit 1; }

source scripts/lib/desktop.sh
hz=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# measure NAME PID [STORE]: kelo's history is read from its store file, CopyQ's
# through its command line.
measure() {
    local name=$1 pid=$2 store=${3:-}
    local log=$desktop_scratch/$name-latency.log
    python3 - "$name" "$log" "$probes" "$store" "$owner" <<'EOF'
import os, sqlite3, subprocess, sys, threading, time
name, log, probes, store, owner = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4], sys.argv[5]
kind = "kelo" if store else "copyq"
# CopyQ's newest item, watched by one script of its own that looks every 5 ms and
# stamps each new item itself, with the time its look returned (wall-clock ms,
# turned into this machine's monotonic time below): how long its output takes to
# reach this poller, and a look's own cost, are not counted as CopyQ's. What one
# look costs is printed with it.
first_seen = {}
look_costs = []
if kind == "copyq":
    wall_minus_mono = time.time() * 1e3 - time.monotonic() * 1e3
    watch = subprocess.Popen(
        ["copyq", "eval", "--", 'var last = ""; while (true) { var t0 = Date.now(); '
         'var t = str(read(0)); var t1 = Date.now(); if (t !== last) { '
         'print(t + "\\t" + t1 + "\\t" + (t1 - t0) + "\\n"); last = t; } sleep(5); }'],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, bufsize=1)
    def follow():
        for line in watch.stdout:
            parts = line.rstrip("\n").split("\t")
            if len(parts) != 3:
                continue
            first_seen.setdefault(parts[0], float(parts[1]) - wall_minus_mono)
            look_costs.append(float(parts[2]))
    threading.Thread(target=follow, daemon=True).start()
def owned():
    stamps = {}
    try:
        for line in open(log):
            parts = line.split()
            if len(parts) >= 3 and parts[1] == "own":
                stamps[int(parts[2])] = float(parts[0])
    except FileNotFoundError:
        pass
    return stamps
def recorded(text):
    if kind == "kelo":
        try:
            db = sqlite3.connect("file:%s?mode=ro" % store, uri=True, timeout=1)
            row = db.execute("SELECT 1 FROM clipboard_item WHERE text = ?", (text,)).fetchone()
            db.close()
            return row is not None
        except sqlite3.Error:
            return False
    return text in first_seen
# The owner starts once this poller runs, so no copy comes before it looks.
copies = subprocess.Popen([owner, "--log", log, "--stamp", "--interval-ms", "700", "--copies",
                           str(probes), "--target", "UTF8_STRING=latency probe %%n of %s" % name],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
latencies, poll_costs = [], []
deadline = time.monotonic() + probes * 0.7 + 10
for n in range(1, probes + 1):
    want = "latency probe %d of %s" % (n, name)
    while time.monotonic() < deadline and n not in owned():
        time.sleep(0.001)
    seen = None
    while time.monotonic() < deadline:
        t0 = time.monotonic()
        hit = recorded(want)
        poll_costs.append((time.monotonic() - t0) * 1e3)
        if hit:
            seen = first_seen.get(want, time.monotonic() * 1e3)
            break
        time.sleep(0.001)
    stamps = owned()
    if seen is not None and n in stamps:
        latencies.append(seen - stamps[n])
copies.kill()
copies.wait()
if kind == "copyq":
    watch.kill()
if not latencies:
    print("%s copy -> entry: no copy reached the history" % name)
    sys.exit(0)
latencies.sort()
poll_costs.sort()
mid = latencies[len(latencies) // 2]
look_costs.sort()
how = ("its store looked at every ms, %.1f ms a look" % poll_costs[len(poll_costs) // 2]
       if kind == "kelo" else
       "its newest item looked at every 5 ms by a script of its own that stamps what it sees, "
       "%.1f ms a look" % (look_costs[len(look_costs) // 2] if look_costs else float("nan")))
print("%s copy -> entry: median %.1f ms, slowest %.1f ms, %d of %d copies (%s)"
      % (name, mid, latencies[-1], len(latencies), probes, how))
EOF

    local flog=$desktop_scratch/$name-flood.log
    local t0 t1
    t0=$(cpu_ticks "$pid")
    "$owner" --log "$flog" --interval-ms 5 --copies "$flood" \
        --target "UTF8_STRING=flood copy %n of $name" >/dev/null 2>&1 &
    local flood_pid=$!
    wait_for $((flood / 100 + 60)) grep -q "^own $flood " "$flog" || true
    sleep 2
    t1=$(cpu_ticks "$pid")
    local made
    made=$(grep -c '^own ' "$flog" || true)
    kill $flood_pid 2>/dev/null || true
    wait $flood_pid 2>/dev/null || true
    local recorded="?"
    if [ -n "$store" ]; then
        # Rows ever inserted (identifiers are never reused), less the probes.
        recorded=$(python3 -c "
import sqlite3, sys
db = sqlite3.connect('file:%s?mode=ro' % sys.argv[1], uri=True, timeout=5)
print(db.execute(\"SELECT seq FROM sqlite_sequence WHERE name = 'clipboard_item'\").fetchone()[0] - int(sys.argv[2]))
" "$store" "$probes")
    else
        recorded=$(copyq eval "var n = 0; for (var i = 0; i < size(); ++i) if (str(read(i)).indexOf('flood copy ') === 0) ++n; print(n)" 2>/dev/null || echo "?")
    fi
    echo "$name flood: $made copies 5 ms apart cost $(( (t1 - t0) * 1000 / hz )) ms of CPU; $recorded recorded"
}

desktop_start "$PWD" || { echo "clipboard-copies: no virtual desktop"; exit 1; }
desktop_private_home
"$kelo" >"$desktop_scratch/kelo.log" 2>&1 &
kelo_pid=$!
desktop_track $kelo_pid
wait_for 20 grep -q "Kelo is running" "$desktop_scratch/kelo.log" || { cat "$desktop_scratch/kelo.log"; exit 1; }
store=$XDG_DATA_HOME/Kelo/Kelo.store
measure kelo $kelo_pid "$store"
kill $kelo_pid && wait $kelo_pid 2>/dev/null || true

if command -v copyq >/dev/null; then
    # A history as long as the flood, so that what CopyQ recorded can be counted.
    mkdir -p "$XDG_CONFIG_HOME/copyq"
    printf '[Options]\nmaxitems=%d\n' "$((flood + probes + 10))" >"$XDG_CONFIG_HOME/copyq/copyq.conf"
    copyq >"$desktop_scratch/copyq.log" 2>&1 &
    copyq_pid=$!
    desktop_track $copyq_pid
    wait_for 20 copyq size || { echo "copyq: did not start"; exit 0; }
    # Its clipboard monitor is a process of its own that starts a little later,
    # and takes what is on the clipboard then as the starting point.
    sleep 3
    measure copyq $copyq_pid
else
    echo "copyq: not installed, no comparison (bash scripts/install-deps.sh --peers)"
fi
