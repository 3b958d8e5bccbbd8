#!/usr/bin/env bash
# 2000 single-register reads through our channels against the libmodbus client doing the same
# reads in a tight loop, against the same libmodbus server: Modbus/TCP on loopback, and RTU
# over a socat pty pair at 115200 (our serial link opens and closes the port per request).
# Each side runs ROUNDS times, alternating; the medians are compared.
# Usage: bench/comms/run.sh [ROUNDS]   (build dir: $KORVANE_BUILD_DIR, default build-comms)
set -euo pipefail
cd "$(dirname "$0")/../.."
ROUNDS=${1:-5}
COUNT=${COUNT:-2000}
BUILD_DIR=${KORVANE_BUILD_DIR:-build-comms}
if [ ! -f "$BUILD_DIR/build.ninja" ] && [ ! -f "$BUILD_DIR/Makefile" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DKORVANE_WITH_QT=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$BUILD_DIR" -j2 --target comms_bench korvane-mbserver korvane-mbclient >/dev/null
BENCH="$BUILD_DIR/bench/comms_bench"
PEERS="$BUILD_DIR/bin"

work=$(mktemp -d /tmp/korvane-bench-XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

wait_line() {  # file, pattern: waits up to 10 s
  for _ in $(seq 1 200); do
    if grep -q "$2" "$1" 2>/dev/null; then return 0; fi
    sleep 0.05
  done
  echo "timed out waiting for $2 in $1" >&2
  return 1
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

run_side() {  # label, command...: prints elapsed ns or fails
  local out
  out=$("${@:2}")
  case "$out" in
    OK*) echo "$out" | awk '{print $3}' ;;
    *) echo "$1 failed: $out" >&2; return 1 ;;
  esac
}

report() {  # label, ours file, theirs file, goal
  local ours theirs
  ours=$(median < "$2")
  theirs=$(median < "$3")
  awk -v l="$1" -v o="$ours" -v t="$theirs" -v g="$4" -v n="$COUNT" 'BEGIN {
    r = o / t;
    printf "%-12s korvane %8.1f ms (%6.1f us/read)   libmodbus %8.1f ms (%6.1f us/read)   ratio %.2f (goal <= %.2f) %s\n",
      l, o / 1e6, o / n / 1e3, t / 1e6, t / n / 1e3, r, g, (r <= g ? "MET" : "MISSED") }'
}

echo "== Modbus/TCP on loopback, $COUNT reads, $ROUNDS rounds"
"$PEERS/korvane-mbserver" --tcp --set 0=1234 > "$work/tcp.out" &
pids+=($!)
wait_line "$work/tcp.out" READY
port=$(awk '/READY/ {print $2}' "$work/tcp.out")
for _ in $(seq 1 "$ROUNDS"); do
  run_side korvane "$BENCH" --tcp "$port" --count "$COUNT" >> "$work/tcp.ours"
  run_side libmodbus "$PEERS/korvane-mbclient" --tcp "$port" --count "$COUNT" >> "$work/tcp.theirs"
done

echo "== Modbus RTU over a pty pair at 115200, $COUNT reads, $ROUNDS rounds"
socat pty,raw,echo=0,link="$work/a" pty,raw,echo=0,link="$work/b" &
pids+=($!)
for _ in $(seq 1 200); do [ -e "$work/a" ] && [ -e "$work/b" ] && break; sleep 0.05; done
"$PEERS/korvane-mbserver" --rtu "$work/b" --baud 115200 --slave 1 --set 0=1234 > "$work/rtu.out" &
pids+=($!)
wait_line "$work/rtu.out" READY
for _ in $(seq 1 "$ROUNDS"); do
  KORVANE_COM1="$work/a" run_side korvane "$BENCH" --rtu 1 --baud 115200 --count "$COUNT" >> "$work/rtu.ours"
  run_side libmodbus "$PEERS/korvane-mbclient" --rtu "$work/a" --baud 115200 --count "$COUNT" >> "$work/rtu.theirs"
done

echo
report "Modbus/TCP" "$work/tcp.ours" "$work/tcp.theirs" 1.25
report "Modbus RTU" "$work/rtu.ours" "$work/rtu.theirs" 1.5
