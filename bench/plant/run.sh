#!/usr/bin/env bash
# "plant backup --block-reads" of five drives on one RTU line against the sum of five
# single-drive "drive read --all --block-reads" runs of the same drives. korvane-drivesim serves
# the five drives (the demo sheet zv-vector-sw3.7.kpe, addresses 1-5) on one pseudo-terminal
# and paces its replies like a real RS-485 line (--line-baud 115200 --turnaround-ms 5).
# The scan file the backup starts from is made beforehand with drive identify (not timed).
# Times are whole-program wall times, medians of the rounds.
# Goal: the backup within 1.2x of the sum of the five single-drive reads.
#
# Usage: bench/plant/run.sh [ROUNDS]   (default 3). Build dir: $KORVANE_BUILD_DIR, default build.
set -euo pipefail
cd "$(dirname "$0")/../.."
ROUNDS=${1:-3}
BAUD=115200
TURN_MS=5
DRIVES=5

. bench/lib.sh plant
build_programs korvane-cli korvane-drivesim

mkdir "$work/eds"
cp "$BUILD_DIR/EDS/zv-vector-sw3.7.kpe" "$work/eds/demo.kpe"

args=()
for a in $(seq 1 "$DRIVES"); do args+=(--drive "$a:$work/eds/demo.kpe:1"); done
"$BIN/korvane-drivesim" "${args[@]}" --rtu-pty "$work/tty" --line-baud "$BAUD" --turnaround-ms "$TURN_MS" --seed 1 \
  > "$work/sim.out" 2> "$work/sim.log" &
sim=$!
wait_sim

conn() { echo --serial "$work/tty" --baud "$BAUD" --parity none --address "$1"; }

# The scan file: each drive's identity as drive identify reports it, with the link's keys.
python3 - "$BIN/korvane-cli" "$work" "$BAUD" "$DRIVES" > "$work/scan.json" <<'PY'
import json, subprocess, sys
cli, work, baud, count = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
hits = []
for address in range(1, count + 1):
    out = subprocess.run([cli, "drive", "identify", "--json", "--serial", work + "/tty", "--baud", str(baud),
                          "--parity", "none", "--address", str(address), "--eds-dir", work + "/eds"],
                         check=True, capture_output=True, text=True).stdout
    hit = json.loads(out)
    hit.update(link="serial", device=work + "/tty", baud=baud, parity="none", address=address, answer="identified")
    hits.append(hit)
print(json.dumps({"drives": hits, "failures": [], "probed": count}))
PY

# ns COMMAND...: the wall time of one command in nanoseconds; its failure ends the benchmark.
ns() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>"$work/cli.err" || { echo "$* failed:" >&2; cat "$work/cli.err" >&2; exit 1; }
  end=$(date +%s%N)
  echo $((end - start))
}

: > "$work/singles"
: > "$work/plant"
for _ in $(seq 1 "$ROUNDS"); do
  sum=0
  for a in $(seq 1 "$DRIVES"); do
    rm -f "$work/one.kpf"
    # shellcheck disable=SC2046
    t=$(ns "$BIN/korvane-cli" drive read --all --block-reads -o "$work/one.kpf" $(conn "$a") --eds-dir "$work/eds")
    sum=$((sum + t))
  done
  echo "$sum" >> "$work/singles"
  rm -rf "$work/backup"
  ns "$BIN/korvane-cli" plant backup --from "$work/scan.json" -o "$work/backup" --block-reads --eds-dir "$work/eds" \
    >> "$work/plant"
done
singles=$(median < "$work/singles")
plant=$(median < "$work/plant")
params=$(grep -c '^\[' "$work/backup/1-"*.kpf || true)
echo "== $DRIVES drives of the demo sheet on one pty, $BAUD baud line, turnaround $TURN_MS ms; $ROUNDS round(s), medians"
echo "   (a shared machine: numbers are noisy)"
awk -v s="$singles" -v p="$plant" -v n="$DRIVES" -v k="$params" 'BEGIN {
  r = p / s;
  printf "sum of %d drive read --all --block-reads: %8.1f ms\n", n, s / 1e6;
  printf "plant backup --block-reads:            %8.1f ms (%d values in each file)\n", p / 1e6, k;
  printf "plant / sum: %.2fx (goal <= 1.2x) %s\n", r, (r <= 1.2 ? "met" : "MISSED") }'
