#!/usr/bin/env bash
# "drive scan" over the two kinds of line it has to be quick on:
#   serial   addresses 1-247 at one setting (19200 8N1) on a pseudo-terminal, the simulator
#            pacing its replies like a real line (--line-baud 19200) with 3 drives on it. The
#            limit is 247 x (the request's time on the wire + the time-out the scan used), the
#            goal within 1.5x of it with a time-out of at most 20 ms.
#   tcp      Modbus/TCP at 127.0.0.1-254 with unit 1, one simulator port with 5 drives: the
#            other 253 hosts refuse at once (loopback), the scan runs them in parallel. Goal:
#            the whole command under 3 s.
# Times are whole-program wall times (start-up, data sheets, scan, output); medians of ROUNDS.
# Usage: bench/scan/run.sh [ROUNDS]   (default 3; build dir: $KORVANE_BUILD_DIR, default build)
set -euo pipefail
cd "$(dirname "$0")/../.."
ROUNDS=${1:-3}
BUILD_DIR=${KORVANE_BUILD_DIR:-build}
BAUD=19200
if [ ! -f "$BUILD_DIR/build.ninja" ] && [ ! -f "$BUILD_DIR/Makefile" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$BUILD_DIR" -j2 --target korvane-cli korvane-drivesim korvane_data >/dev/null
BIN="$BUILD_DIR/bin"
EDS="$BUILD_DIR/EDS"

. bench/lib.sh scan

# start_sim ADDRESS...: one simulator with a drive of the demo sheet at each address, on a pty
# (link $work/tty) paced at $BAUD and on a free TCP port ($port).
start_sim() {
  local drives=()
  for a in "$@"; do drives+=(--drive "$a:$EDS/zv-vector-sw3.7.kpe"); done
  "$BIN/korvane-drivesim" "${drives[@]}" --rtu-pty "$work/tty" --baud "$BAUD" --line-baud "$BAUD" --tcp 0 \
    --seed 1 > "$work/sim.out" 2> "$work/sim.log" &
  sim=$!
  wait_sim
  port=$(awk '/^tcp/ {print $2}' "$work/sim.out")
}

# scan EXPECTED ARGS...: one scan, which must find EXPECTED drives; prints its nanoseconds and
# keeps its output in $work/scan.out.
scan() {
  local expected=$1; shift
  local start end
  start=$(date +%s%N)
  "$BIN/korvane-cli" drive scan "$@" --eds-dir "$EDS" > "$work/scan.out" 2> "$work/scan.err" ||
    { echo "korvane-cli drive scan $* failed:" >&2; cat "$work/scan.out" "$work/scan.err" >&2; exit 1; }
  end=$(date +%s%N)
  grep -q "^$expected drives\? found" "$work/scan.out" ||
    { echo "expected $expected drives:" >&2; cat "$work/scan.out" >&2; exit 1; }
  echo $((end - start))
}

echo "== drive scan; $ROUNDS round(s), medians (a shared machine: numbers are noisy)"

start_sim 10 100 200
: > "$work/serial"
for _ in $(seq 1 "$ROUNDS"); do
  scan 3 --serial "$work/tty" --baud "$BAUD" --parity none --addresses 1-247 >> "$work/serial"
done
t=$(median < "$work/serial")
timeout=$(sed -n 's/.*time-out \([0-9]*\) ms.*/\1/p' "$work/scan.out")
awk -v t="$t" -v to="$timeout" -v baud="$BAUD" 'BEGIN {
  wire = 8 * 11000.0 / baud; limit = 247 * (wire + to);
  printf "serial 1-247 at %d 8N1, 3 drives: %8.1f ms whole; time-out %d ms (goal <= 20); limit 247 x (%.2f ms request + %d ms) = %.1f ms; %.2fx (goal <= 1.5x) %s\n",
    baud, t / 1e6, to, wire, to, limit, t / 1e6 / limit, (t / 1e6 <= 1.5 * limit && to <= 20 ? "met" : "MISSED") }'
stop_sim

start_sim 1 2 3 4 5
: > "$work/tcp"
for _ in $(seq 1 "$ROUNDS"); do
  scan 1 --tcp "127.0.0.1-254:$port" --units 1 >> "$work/tcp"
done
t=$(median < "$work/tcp")
awk -v t="$t" 'BEGIN {
  printf "Modbus/TCP 127.0.0.1-254 unit 1 (5 drives on one port): %8.1f ms whole (goal < 3000) %s\n",
    t / 1e6, (t / 1e6 < 3000 ? "met" : "MISSED") }'
stop_sim
