#!/usr/bin/env bash
# CPU use of the program while the status window polls a drive, offscreen:
#   korvane-statusbench shows the status window in the main frame, connected over Modbus/TCP
#   to korvane-drivesim on loopback, and polls for SECONDS (30 by default) after 4 s of
#   warming up; the CPU time it used in between (utime + stime from /proc/<pid>/stat) over
#   the wall time is its share of one core.
# Twice: without and with the trend view. Goals: below 5 % of one core without the trend view,
# below 8 % with it. The window's own record shows the 100 ms cadence (ticks per second, the
# longest gap) and that a batch is queued only when nothing else is outstanding.
# Usage: bench/statuswindow/run.sh [SECONDS]   (build dir: $KORVANE_BUILD_DIR, default build)
set -euo pipefail
cd "$(dirname "$0")/../.."
SECONDS_RUN=${1:-30}
BUILD_DIR=${KORVANE_BUILD_DIR:-build}
cmake --build "$BUILD_DIR" -j2 --target korvane-statusbench korvane-drivesim korvane_data >/dev/null
BIN="$BUILD_DIR/bin"
EDS_DIR="$BUILD_DIR/EDS"

work=$(mktemp -d /tmp/korvane-status-bench-XXXXXX)
sim=""
bench=""
cleanup() {
  for p in $bench $sim; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

"$BIN/korvane-drivesim" --eds EDS/zv-vector-sw3.7.kpe --tcp 0 --address 10 --seed 1 > "$work/sim.out" &
sim=$!
for _ in $(seq 1 400); do grep -q '^ready' "$work/sim.out" 2>/dev/null && break; sleep 0.05; done
grep -q '^ready' "$work/sim.out" || { echo "simulator did not start" >&2; cat "$work/sim.out" >&2; exit 1; }
port=$(awk '/^tcp/ {print $2}' "$work/sim.out")
hz=$(getconf CLK_TCK)

# utime + stime of a process, in clock ticks.
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }

run() {
  local mode=$1 goal=$2
  # One second longer than measured here: the process must still be there for the second reading.
  QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bench/korvane-statusbench" "$port" "$((SECONDS_RUN + 1))" "$EDS_DIR" "$mode" \
    > "$work/$mode.out" 2> "$work/$mode.err" &
  bench=$!
  for _ in $(seq 1 600); do grep -q '^measuring' "$work/$mode.out" 2>/dev/null && break; sleep 0.05; done
  grep -q '^measuring' "$work/$mode.out" || { echo "status window did not start polling" >&2; cat "$work/$mode.err" >&2; exit 1; }
  local c0 t0 c1 t1
  c0=$(cpu_ticks "$bench"); t0=$(date +%s%N)
  sleep "$SECONDS_RUN"
  c1=$(cpu_ticks "$bench"); t1=$(date +%s%N)
  wait "$bench" || { echo "korvane-statusbench failed" >&2; cat "$work/$mode.err" >&2; exit 1; }
  bench=""
  awk -v c=$((c1 - c0)) -v hz="$hz" -v ns=$((t1 - t0)) -v mode="$mode" -v goal="$goal" 'BEGIN {
    pct = 100 * (c / hz) / (ns / 1e9);
    printf "%-9s CPU %.2f %% of one core over %.1f s (goal < %s %%): %s\n", mode, pct, ns / 1e9, goal,
      pct < goal ? "met" : "NOT MET" }'
  sed 's/^/          /' "$work/$mode.out" | grep -v measuring
}

echo "== status window polling korvane-drivesim over Modbus/TCP on loopback, offscreen, $SECONDS_RUN s each"
run plain 5
run trend 8
