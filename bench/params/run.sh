#!/usr/bin/env bash
# Builds and runs the parameter-file benchmarks and prints each figure against its goal:
#   load of a 5000-parameter parameter file   <= JSON parse of the same content (nlohmann-json)
#   save of it                                <= JSON serialisation of the same content
# Both from/to disk (saving flushes to the disk on both sides) and in memory.
# Usage: bench/params/run.sh [--keep DIR]   (DIR keeps the generated inputs)
# Environment: KORVANE_BENCH_BUILD (build directory, default build-params), KORVANE_BENCH_ARGS
# (extra Google Benchmark arguments).
set -euo pipefail

SRC=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${KORVANE_BENCH_BUILD:-$SRC/build-params}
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
cmake --build "$BUILD" --target korvane-cli kpf_bench -j2 >/dev/null

echo "== inputs (in $WORK)"
mkdir -p "$WORK/EDS"
python3 "$SRC/bench/eds/gen_sheet.py" sheet --params 5000 --out "$WORK/EDS/big.kpe"
# The generated sheet is drive type 9, software version 1.0; model 1 exists.
"$BUILD/bin/korvane-cli" kpf new --eds-dir "$WORK/EDS" --type 9 --model 1 --sw 1.0 -o "$WORK/big.kpf" --force >/dev/null
ls -l "$WORK/EDS/big.kpe" "$WORK/big.kpf" | awk '{print "  " $5 " bytes  " $9}'
echo "  $(grep -c $'\t=\t' "$WORK/big.kpf") stored values"

echo "== benchmarks"
KORVANE_BENCH_EDS_DIR="$WORK/EDS" KORVANE_BENCH_KPF="$WORK/big.kpf" \
  "$BUILD/bench/kpf_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$WORK/bench.json" --benchmark_out_format=json ${KORVANE_BENCH_ARGS:-}

python3 - "$WORK/bench.json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
median = {r["run_name"]: r["real_time"] for r in runs if r.get("aggregate_name") == "median"}
cpu = {r["run_name"]: r["cpu_time"] for r in runs if r.get("aggregate_name") == "median"}

def ratio(label, a, b, goal=1):
    r = median[a] / median[b]
    verdict = "met" if r <= goal else f"MISSED by {100 * (r / goal - 1):.0f}%"
    print(f"  {label:34s} {median[a]:8.3f} / {median[b]:8.3f} ms = {r:5.2f} "
          f"(CPU time {cpu[a] / cpu[b]:5.2f})  (goal <= {goal:g}: {verdict})")

print("== ratios (medians, parameter file / JSON)")
ratio("load from file", "BM_KpfLoadFile", "BM_JsonLoadFile")
ratio("load in memory", "BM_KpfLoadInMemory", "BM_JsonLoadInMemory")
ratio("save to file (flushed)", "BM_KpfSaveFile", "BM_JsonSaveFile")
ratio("save in memory", "BM_KpfSaveInMemory", "BM_JsonSaveInMemory")
PY
