#!/usr/bin/env bash
# "drive read --all" with and without --block-reads, against korvane-drivesim pacing its replies
# like a real RS-485 line (--line-baud 19200 --turnaround-ms 5) on a pseudo-terminal, for the
# demo drive (zv-vector-sw3.7.kpe, model 1) and the 5000-parameter benchmark sheet
# (bench/eds/gen_sheet.py); then the same on Modbus/TCP loopback (turnaround 5 ms as well).
#
# The simulator logs every frame (--verbose); the frames of each run give its wire-time limit:
#   bytes x 11 / baud  +  one silent interval (3.5 characters) and one turnaround per exchange,
# which is the line time the simulator itself waits before each reply. Times are whole-program
# wall times (start-up, data sheets, identification, transfer, saving the file); "transfer" is
# that minus the same command reading one parameter, and its limit likewise the difference of
# the two runs' frames.
# Goals: block reads at least 5x faster than single reads, and within 1.3x of their wire limit.
#
# Usage: bench/blockreads/run.sh [ROUNDS]   (default 3; the 5000-parameter single reads over
# RTU take about 80 s and run once). Build dir: $KORVANE_BUILD_DIR, default build.
set -euo pipefail
cd "$(dirname "$0")/../.."
ROUNDS=${1:-3}
BUILD_DIR=${KORVANE_BUILD_DIR:-build}
BAUD=19200
TURN_MS=5
if [ ! -f "$BUILD_DIR/build.ninja" ] && [ ! -f "$BUILD_DIR/Makefile" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$BUILD_DIR" -j2 --target korvane-cli korvane-drivesim >/dev/null
BIN="$BUILD_DIR/bin"

. bench/lib.sh blockreads

mkdir "$work/eds"
cp "$BUILD_DIR/EDS/zv-vector-sw3.7.kpe" "$work/eds/demo.kpe"
python3 bench/eds/gen_sheet.py sheet --params 5000 --out "$work/eds/big.kpe"

# start_sim SHEET: the simulator on a pty (link $work/tty) and on a free TCP port.
start_sim() {
  "$BIN/korvane-drivesim" --eds "$1" --model 1 --address 10 --rtu-pty "$work/tty" --tcp 0 \
    --line-baud "$BAUD" --turnaround-ms "$TURN_MS" --seed 1 --verbose > "$work/sim.out" 2> "$work/sim.log" &
  sim=$!
  for _ in $(seq 1 600); do grep -q '^ready' "$work/sim.out" 2>/dev/null && break; sleep 0.05; done
  grep -q '^ready' "$work/sim.out" || { echo "simulator did not start" >&2; cat "$work/sim.out" "$work/sim.log" >&2; exit 1; }
  port=$(awk '/^tcp/ {print $2}' "$work/sim.out")
}

# run LINK OUT ARGS...: one command; prints "nanoseconds exchanges bytes" (frames from the log).
run() {
  local link=$1; shift
  local conn
  if [ "$link" = rtu ]; then
    conn=(--serial "$work/tty" --baud "$BAUD" --parity none --address 10)
  else
    conn=(--tcp "127.0.0.1:$port" --address 10)
  fi
  local before start end
  before=$(wc -l < "$work/sim.log")
  start=$(date +%s%N)
  "$BIN/korvane-cli" drive "$@" "${conn[@]}" --eds-dir "$work/eds" >/dev/null 2>"$work/cli.err" ||
    { echo "korvane-cli drive $* failed:" >&2; cat "$work/cli.err" >&2; exit 1; }
  end=$(date +%s%N)
  tail -n +"$((before + 1))" "$work/sim.log" |
    awk -v t=$((end - start)) -v l="$link" '$1 == l && $2 == "->" {n++} $1 == l && ($2 == "<-" || $2 == "->") {b += NF - 2}
      END {print t, n + 0, b + 0}'
}

# limit_ms EXCHANGES BYTES: the line time of those frames.
limit_ms() {
  awk -v n="$1" -v b="$2" -v baud="$BAUD" -v t="$TURN_MS" \
    'BEGIN {c = 11000.0 / baud; printf "%.1f", b * c + n * (3.5 * c + t)}'
}

# measure NAME SHEET_FIRST_PARAM ROUNDS_SINGLE: both links, with and without blocks.
measure() {
  local name=$1 first=$2 single_rounds=$3
  for link in rtu tcp; do
    : > "$work/fixed"
    for _ in $(seq 1 "$ROUNDS"); do run "$link" read "$first" >> "$work/fixed"; done
    fixed=$(awk '{print $1}' "$work/fixed" | median)
    read -r _ fn fb < <(tail -n 1 "$work/fixed")
    for mode in single block; do
      local extra=() rounds=$ROUNDS
      [ "$mode" = block ] && extra=(--block-reads)
      [ "$mode" = single ] && [ "$link" = rtu ] && rounds=$single_rounds
      : > "$work/$mode"
      for _ in $(seq 1 "$rounds"); do
        rm -f "$work/x.kpf"
        run "$link" read --all -o "$work/x.kpf" "${extra[@]}" >> "$work/$mode"
      done
      t=$(awk '{print $1}' "$work/$mode" | median)
      read -r _ n b < <(tail -n 1 "$work/$mode")
      echo "$t" > "$work/$link-$mode-t"
      if [ "$link" = rtu ]; then
        all=$(limit_ms "$n" "$b")
        tr=$(limit_ms "$((n - fn))" "$((b - fb))")
        awk -v name="$name" -v mode="$mode" -v t="$t" -v f="$fixed" -v n="$n" -v b="$b" -v all="$all" -v tr="$tr" \
          -v r="$rounds" 'BEGIN {
            printf "%-5s RTU %-6s %9.1f ms whole (wire limit %9.1f ms, %.2fx); transfer %9.1f ms (limit %9.1f ms, %.2fx); %d exchanges, %d bytes; %d run(s)\n",
              name, mode, t / 1e6, all, t / 1e6 / all, (t - f) / 1e6, tr, (t - f) / 1e6 / tr, n, b, r }'
      else
        awk -v name="$name" -v mode="$mode" -v t="$t" -v f="$fixed" -v n="$n" -v r="$rounds" 'BEGIN {
            printf "%-5s TCP %-6s %9.1f ms whole; transfer %9.1f ms; %d exchanges (turnaround %d ms each); %d run(s)\n",
              name, mode, t / 1e6, (t - f) / 1e6, n, '"$TURN_MS"', r }'
      fi
    done
    awk -v name="$name" -v link="$link" -v s="$(cat "$work/$link-single-t")" -v bl="$(cat "$work/$link-block-t")" \
      -v f="$fixed" 'BEGIN {
        r = s / bl; rt = (s - f) / (bl - f);
        printf "%-5s %s: block reads %.1fx faster whole, %.1fx the transfer alone (goal >= 5x) %s\n",
          name, toupper(link), r, rt, (r >= 5 ? "met" : "MISSED (whole)") }'
  done
}

echo "== $BAUD baud RTU on a pty, turnaround $TURN_MS ms; Modbus/TCP on loopback; $ROUNDS round(s), medians"
echo "   (a shared machine: numbers are noisy)"
start_sim "$work/eds/demo.kpe"
measure demo KeypadLanguage "$ROUNDS"
stop_sim
start_sim "$work/eds/big.kpe"
measure big Param00001 1
stop_sim
