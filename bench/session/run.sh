#!/usr/bin/env bash
# Reads through the drive session (queue, channel worker, completions) against the libmodbus
# client's tight loop, both on the same simulated drive over Modbus/TCP on loopback:
#   single  one status value read at a time, each taken before the next is queued;
#   status  the status window's eight values queued together, again and again.
# Each side runs ROUNDS times, alternating; the medians are compared (goal: within 1.25x).
# Usage: bench/session/run.sh [ROUNDS]   (build dir: $KORVANE_BUILD_DIR, default build-session)
set -euo pipefail
cd "$(dirname "$0")/../.."
ROUNDS=${1:-5}
COUNT=${COUNT:-2000}
BUILD_DIR=${KORVANE_BUILD_DIR:-build-session}
if [ ! -f "$BUILD_DIR/build.ninja" ] && [ ! -f "$BUILD_DIR/Makefile" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DKORVANE_WITH_QT=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$BUILD_DIR" -j2 --target session_bench korvane-drivesim korvane-mbclient korvane_data >/dev/null
BENCH="$BUILD_DIR/bench/session_bench"
BIN="$BUILD_DIR/bin"
SHEET="$BUILD_DIR/EDS/zv-vector-sw3.7.kpe"

work=$(mktemp -d /tmp/korvane-session-bench-XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
best() { sort -n | head -1; }

run_side() {  # label, command...: prints elapsed ns per read or fails
  local out
  out=$("${@:2}")
  case "$out" in
    OK*) echo "$out" | awk '{printf "%.0f\n", $3 / $2}' ;;
    *) echo "$1 failed: $out" >&2; return 1 ;;
  esac
}

"$BIN/korvane-drivesim" --eds "$SHEET" --tcp 0 --address 10 --seed 1 > "$work/sim.out" &
pids+=($!)
for _ in $(seq 1 200); do grep -q '^ready' "$work/sim.out" 2>/dev/null && break; sleep 0.05; done
grep -q '^ready' "$work/sim.out" || { echo "simulator did not start" >&2; cat "$work/sim.out" >&2; exit 1; }
port=$(awk '/^tcp/ {print $2}' "$work/sim.out")

echo "== $COUNT reads per run, Modbus/TCP on loopback against korvane-drivesim, $ROUNDS rounds"
for _ in $(seq 1 "$ROUNDS"); do
  run_side single "$BENCH" --tcp "$port" --count "$COUNT" --mode single --eds-dir "$BUILD_DIR/EDS" >> "$work/single"
  run_side status "$BENCH" --tcp "$port" --count "$COUNT" --mode status --eds-dir "$BUILD_DIR/EDS" >> "$work/status"
  # Motor speed is holding register 40002: address 1 on the wire.
  run_side libmodbus "$BIN/korvane-mbclient" --tcp "$port" --count "$COUNT" --reg 1 --slave 10 >> "$work/theirs"
done

# The goal is judged on the medians; the best runs show the cost without the machine's
# other load.
theirs=$(median < "$work/theirs")
theirsBest=$(best < "$work/theirs")
for side in single status; do
  ours=$(median < "$work/$side")
  oursBest=$(best < "$work/$side")
  awk -v l="$side" -v o="$ours" -v t="$theirs" -v ob="$oursBest" -v tb="$theirsBest" 'BEGIN {
    r = o / t;
    printf "%-7s session %7.1f us/read (%6.0f reads/s)   libmodbus %7.1f us/read (%6.0f reads/s)   ratio %.2f (goal <= 1.25) %s   best runs %.1f / %.1f us, ratio %.2f\n",
      l, o / 1e3, 1e9 / o, t / 1e3, 1e9 / t, r, (r <= 1.25 ? "MET" : "MISSED"), ob / 1e3, tb / 1e3, ob / tb }'
done
