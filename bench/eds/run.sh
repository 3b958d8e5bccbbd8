#!/usr/bin/env bash
# Builds and runs the data-sheet benchmarks and prints each figure against its goal:
#   full read of a 5000-parameter sheet   <= JSON parse of the same content (nlohmann-json)
#   library scan of 1000 sheet files      <= 3 x opening and reading 4 KiB of each file
#   peak resident memory of the loaded sheet <= 4 x its file size
# Usage: bench/eds/run.sh [--keep DIR]   (DIR keeps the generated inputs, for profiling)
# Environment: KORVANE_BENCH_BUILD (build directory, default build-cli), KORVANE_BENCH_ARGS
# (extra Google Benchmark arguments).
set -euo pipefail

SRC=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${KORVANE_BENCH_BUILD:-$SRC/build-cli}
KEEP=""
if [[ "${1:-}" == "--keep" ]]; then KEEP=${2:?--keep needs a directory}; fi

if [[ -n "$KEEP" ]]; then
  WORK=$KEEP
  mkdir -p "$WORK"
else
  WORK=$(mktemp -d)
  trap 'rm -rf "$WORK"' EXIT
fi

if [[ ! -f "$BUILD/build.ninja" ]]; then
  cmake -S "$SRC" -B "$BUILD" -G Ninja -DKORVANE_WITH_QT=OFF >/dev/null
fi
cmake --build "$BUILD" --target korvane-cli eds_bench eds_mem -j2 >/dev/null

echo "== inputs (in $WORK)"
python3 "$SRC/bench/eds/gen_sheet.py" sheet --params 5000 --out "$WORK/big.kpe"
"$BUILD/bin/korvane-cli" eds show --json "$WORK/big.kpe" >"$WORK/big.json"
rm -rf "$WORK/dir"
python3 "$SRC/bench/eds/gen_sheet.py" dir --count 1000 --out "$WORK/dir"
ls -l "$WORK/big.kpe" "$WORK/big.json" | awk '{print "  " $5 " bytes  " $9}'
echo "  $(ls "$WORK/dir" | wc -l) files, $(du -sk "$WORK/dir" | cut -f1) KiB in $WORK/dir"

echo "== benchmarks"
KORVANE_BENCH_SHEET="$WORK/big.kpe" KORVANE_BENCH_JSON="$WORK/big.json" KORVANE_BENCH_DIR="$WORK/dir" \
  "$BUILD/bench/eds_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$WORK/bench.json" --benchmark_out_format=json ${KORVANE_BENCH_ARGS:-}

echo "== memory"
MEM=$("$BUILD/bench/eds_mem" "$WORK/big.kpe")
echo "  $MEM"

python3 - "$WORK/bench.json" "$MEM" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
median = {r["run_name"]: r["real_time"] for r in runs if r.get("aggregate_name") == "median"}
cpu = {r["run_name"]: r["cpu_time"] for r in runs if r.get("aggregate_name") == "median"}
mem = dict(kv.split("=") for kv in sys.argv[2].split())

def ratio(label, a, b, goal=None):
    r = median[a] / median[b]
    line = f"  {label:44s} {median[a]:9.2f} / {median[b]:9.2f} ms = {r:5.2f} (CPU time {cpu[a] / cpu[b]:5.2f})"
    if goal is not None:
        verdict = "met" if r <= goal else f"MISSED by {100 * (r / goal - 1):.0f}%"
        line += f"  (goal <= {goal:g}: {verdict})"
    print(line)

print("== ratios (medians)")
ratio("full read / JSON parse (from file)", "BM_SheetFullRead", "BM_JsonParse", 1)
ratio("full read / JSON parse (in memory)", "BM_SheetFullReadInMemory", "BM_JsonParseInMemory", 1)
ratio("full read / reading the file's bytes", "BM_SheetFullRead", "BM_FileBytes")
ratio("scan / open and read 4 KiB of each file", "BM_LibraryScan", "BM_OpenRead4KiB", 3)
file_kib, peak, base = float(mem["file_kib"]), float(mem["peak_kib"]), float(mem["baseline_kib"])
for label, value in (("peak RSS / file size", peak), ("(peak - start-up RSS) / file size", peak - base)):
    r = value / file_kib
    verdict = "met" if r <= 4 else f"MISSED by {100 * (r / 4 - 1):.0f}%"
    print(f"  {label:44s} {value:9.0f} / {file_kib:9.0f} KiB = {r:5.2f}  (goal <= 4: {verdict})")
PY
echo "Profiles: perf record -g $BUILD/bench/eds_bench --benchmark_filter=BM_SheetFullRead (with the"
echo "KORVANE_BENCH_* variables above and --keep DIR), or valgrind --tool=callgrind $BUILD/bench/eds_mem DIR/big.kpe"
