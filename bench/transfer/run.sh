#!/usr/bin/env bash
# "All From Drive" from the command line against the bare Modbus/TCP round trips it needs:
#   ours    korvane-cli drive read --all -o x.kpf, the whole program (start-up, data-sheet
#           library, identification, binding, the transfer through the parameter document and
#           its controller, saving the file), wall time;
#   theirs  the same number of single-register reads by a libmodbus client in a tight loop.
# Both against one korvane-drivesim serving the 5000-parameter benchmark sheet
# (bench/eds/gen_sheet.py) on loopback, alternating, ROUNDS times; medians compared.
# Goal: ours within 1.3x of theirs. Also shown: the same command reading one parameter, which
# is the fixed cost (start-up, reading the 6 MB sheet, identification) without the transfer.
# Usage: bench/transfer/run.sh [ROUNDS]   (build dir: $KORVANE_BUILD_DIR, default build-doc)
set -euo pipefail
cd "$(dirname "$0")/../.."
ROUNDS=${1:-5}
BUILD_DIR=${KORVANE_BUILD_DIR:-build-doc}
if [ ! -f "$BUILD_DIR/build.ninja" ] && [ ! -f "$BUILD_DIR/Makefile" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DKORVANE_WITH_QT=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$BUILD_DIR" -j2 --target korvane-cli korvane-drivesim korvane-mbclient >/dev/null
BIN="$BUILD_DIR/bin"

. bench/lib.sh transfer

mkdir "$work/eds"
python3 bench/eds/gen_sheet.py sheet --params 5000 --out "$work/eds/big.kpe"

"$BIN/korvane-drivesim" --eds "$work/eds/big.kpe" --tcp 0 --address 10 --seed 1 > "$work/sim.out" &
sim=$!
for _ in $(seq 1 400); do grep -q '^ready' "$work/sim.out" 2>/dev/null && break; sleep 0.05; done
grep -q '^ready' "$work/sim.out" || { echo "simulator did not start" >&2; cat "$work/sim.out" >&2; exit 1; }
port=$(awk '/^tcp/ {print $2}' "$work/sim.out")

# One run of ours first, to learn how many reads an "All From Drive" makes for this sheet.
"$BIN/korvane-cli" drive read --all -o "$work/x.kpf" --tcp "127.0.0.1:$port" --eds-dir "$work/eds" >/dev/null
count=$(sed -n 's/^ParamCount=\[\([0-9]*\)\]/\1/p' "$work/x.kpf" | tr -d '\r')
echo "== $count parameters per run, Modbus/TCP on loopback against korvane-drivesim, $ROUNDS rounds"

for _ in $(seq 1 "$ROUNDS"); do
  rm -f "$work/x.kpf"
  start=$(date +%s%N)
  "$BIN/korvane-cli" drive read --all -o "$work/x.kpf" --tcp "127.0.0.1:$port" --eds-dir "$work/eds" >/dev/null
  end=$(date +%s%N)
  [ -f "$work/x.kpf" ] || { echo "korvane-cli wrote no file" >&2; exit 1; }
  echo $((end - start)) >> "$work/ours"
  start=$(date +%s%N)
  "$BIN/korvane-cli" drive read Param00001 --tcp "127.0.0.1:$port" --eds-dir "$work/eds" >/dev/null
  end=$(date +%s%N)
  echo $((end - start)) >> "$work/fixed"
  # The first parameter's register: address 0 on the wire.
  out=$("$BIN/korvane-mbclient" --tcp "$port" --count "$count" --reg 0 --slave 10)
  case "$out" in
    OK*) echo "$out" | awk '{print $3}' >> "$work/theirs" ;;
    *) echo "libmodbus client failed: $out" >&2; exit 1 ;;
  esac
done

ours=$(median < "$work/ours")
fixed=$(median < "$work/fixed")
theirs=$(median < "$work/theirs")
awk -v o="$ours" -v f="$fixed" -v t="$theirs" -v n="$count" 'BEGIN {
  r = o / t;
  printf "korvane-cli drive read --all  %8.1f ms (%6.1f us per parameter, whole program)\n", o / 1e6, o / 1e3 / n;
  printf "  of which fixed cost         %8.1f ms (the same command reading one parameter)\n", f / 1e6;
  printf "  transfer alone (difference) %8.1f ms (%6.1f us per parameter)\n", (o - f) / 1e6, (o - f) / 1e3 / n;
  printf "libmodbus single reads        %8.1f ms (%6.1f us per read, loop only)\n", t / 1e6, t / 1e3 / n;
  printf "ratio %.2f (goal <= 1.3) %s; transfer alone / libmodbus %.2f\n", r, (r <= 1.3 ? "met" : "MISSED"), (o - f) / t;
}'
echo "all runs (ns): ours $(tr '\n' ' ' < "$work/ours")"
echo "               fixed $(tr '\n' ' ' < "$work/fixed")"
echo "               theirs $(tr '\n' ' ' < "$work/theirs")"
