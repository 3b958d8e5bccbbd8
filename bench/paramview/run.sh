#!/usr/bin/env bash
# The parameter window (offscreen) against the command line, with the 5000-parameter,
# three-language benchmark sheet (bench/eds/gen_sheet.py) and a file for it:
#   open   opening the file in the window until the list has been painted (the file's data
#          sheet read, the values, the list and its first paint), against the whole run of
#          korvane-cli kpf show of the same file; goal <= 1.5x. Shown beside it, without a goal:
#          the window's whole process, start to exit (Qt's and the window's start-up before the
#          file is opened, and the exit, included).
#   sort   sorting the 5000 rows on each column (SortOnColumn: keys, natural order, the
#          model's new layout; the median of repeated sorts, which reuse the keys the first
#          one made, the first shown beside it) against std::sort of the same key texts with operator<;
#          goal <= 3x per column. The time to the next paint is shown beside it.
#   read   All From Drive of every parameter from korvane-drivesim on loopback (Modbus/TCP),
#          from the command until the window saw the end, against the transfer part of
#          korvane-cli drive read --all (its whole run minus the same command reading one
#          parameter, which is the fixed cost); goal <= 1.2x. Meanwhile the longest gap
#          between two ticks of a 5 ms timer in the window's event loop; goal <= 100 ms.
#          Each round also shows start_ms: the command until every request is queued (the
#          drive's identity is checked first, as before every transfer).
# Medians of ROUNDS runs. The machine is shared: figures are noisy.
# Usage: bench/paramview/run.sh [ROUNDS]   (build dir: $KORVANE_BUILD_DIR, default build)
set -euo pipefail
cd "$(dirname "$0")/../.."
ROUNDS=${1:-5}
BUILD_DIR=${KORVANE_BUILD_DIR:-build}
cmake --build "$BUILD_DIR" -j2 --target paramview_bench korvane-cli korvane-drivesim >/dev/null
BIN="$BUILD_DIR/bin"
BENCH="$BUILD_DIR/bench/paramview_bench"
export QT_QPA_PLATFORM=offscreen

. bench/lib.sh paramview
ms_since() { echo $(( ($(date +%s%N) - $1) / 1000 )); }  # microseconds
value() { awk -v k="$1" '$1 == k {print $2}'; }

mkdir "$work/eds"
python3 bench/eds/gen_sheet.py sheet --params 5000 --out "$work/eds/big.kpe"
# The generated sheet is drive type 9, software version 1.0; model 1 exists.
"$BIN/korvane-cli" kpf new --eds-dir "$work/eds" --type 9 --model 1 --sw 1.0 -o "$work/big.kpf" >/dev/null
echo "== inputs: $(stat -c %s "$work/eds/big.kpe") byte sheet, $(stat -c %s "$work/big.kpf") byte file, $ROUNDS rounds"

echo "== open the file until the list is shown"
for _ in $(seq 1 "$ROUNDS"); do
  start=$(date +%s%N)
  "$BENCH" open "$work/eds" "$work/big.kpf" > "$work/open.out"
  ms_since "$start" >> "$work/open-ours"
  value open_ms < "$work/open.out" >> "$work/open-inner"
  start=$(date +%s%N)
  "$BIN/korvane-cli" kpf show --eds-dir "$work/eds" "$work/big.kpf" > /dev/null
  ms_since "$start" >> "$work/open-cli"
done
awk -v o="$(median < "$work/open-ours")" -v c="$(median < "$work/open-cli")" -v i="$(median < "$work/open-inner")" 'BEGIN {
  r = i / (c / 1e3);
  printf "  window, opening the file    %8.1f ms\n", i;
  printf "  korvane-cli kpf show        %8.1f ms\n", c / 1e3;
  printf "  ratio %.2f (goal <= 1.5) %s\n", r, (r <= 1.5 ? "met" : "MISSED");
  printf "  window process, start to exit %6.1f ms (%.2f x the command line; no goal)\n", o / 1e3, o / c;
}'

echo "== sort 5000 rows on each column"
"$BENCH" sort "$work/eds" "$work/big.kpf" "$((ROUNDS * 2 + 1))" > "$work/sort.out"
for c in 0 1 2 3 4 5; do
  awk -v c="$c" -v o="$(value "sort_${c}_ms" < "$work/sort.out")" -v p="$(value "sort_painted_${c}_ms" < "$work/sort.out")" \
    -v f="$(value "sort_first_${c}_ms" < "$work/sort.out")" -v s="$(value "stdsort_${c}_ms" < "$work/sort.out")" 'BEGIN {
    r = o / s;
    printf "  column %d  SortOnColumn %7.2f ms (first, making the keys, %7.2f ms; to the next paint %7.2f ms)  std::sort %6.2f ms  ratio %5.2f (goal <= 3) %s\n",
      c, o, f, p, s, r, (r <= 3 ? "met" : "MISSED");
  }'
done

echo "== All From Drive from the simulator"
"$BIN/korvane-drivesim" --eds "$work/eds/big.kpe" --tcp 0 --address 10 --seed 1 > "$work/sim.out" &
sim=$!
for _ in $(seq 1 400); do grep -q '^ready' "$work/sim.out" 2>/dev/null && break; sleep 0.05; done
grep -q '^ready' "$work/sim.out" || { echo "simulator did not start" >&2; cat "$work/sim.out" >&2; exit 1; }
port=$(awk '/^tcp/ {print $2}' "$work/sim.out")
"$BENCH" read "$work/eds" "$port" "$ROUNDS" > "$work/read.out"
grep '^round' "$work/read.out" | sed 's/^/  /'
for _ in $(seq 1 "$ROUNDS"); do
  rm -f "$work/x.kpf"
  start=$(date +%s%N)
  "$BIN/korvane-cli" drive read --all -o "$work/x.kpf" --tcp "127.0.0.1:$port" --eds-dir "$work/eds" >/dev/null
  ms_since "$start" >> "$work/cli-all"
  [ -f "$work/x.kpf" ] || { echo "korvane-cli wrote no file" >&2; exit 1; }
  start=$(date +%s%N)
  "$BIN/korvane-cli" drive read Param00001 --tcp "127.0.0.1:$port" --eds-dir "$work/eds" >/dev/null
  ms_since "$start" >> "$work/cli-one"
done
awk -v w="$(value read_ms < "$work/read.out")" -v g="$(value longest_gap_ms < "$work/read.out")" \
  -v a="$(median < "$work/cli-all")" -v f="$(median < "$work/cli-one")" 'BEGIN {
  t = (a - f) / 1e3;
  r = w / t;
  printf "  window All From Drive       %8.1f ms\n", w;
  printf "  korvane-cli drive read --all %7.1f ms whole, %.1f ms fixed cost, %.1f ms transfer\n", a / 1e3, f / 1e3, t;
  printf "  ratio %.2f (goal <= 1.2) %s\n", r, (r <= 1.2 ? "met" : "MISSED");
  printf "  longest event-loop gap      %8.1f ms (goal <= 100) %s\n", g, (g <= 100 ? "met" : "MISSED");
}'
