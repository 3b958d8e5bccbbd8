#!/usr/bin/env bash
# Builds every libFuzzer target with clang under address + undefined sanitizers and runs
# each for the given number of seconds (default 20) on its seed corpus.
# Usage: scripts/fuzz-smoke.sh [SECONDS] [TARGET-NAME-FILTER]
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-20}
FILTER=${2:-}
BUILD_DIR=${KORVANE_FUZZ_BUILD_DIR:-build-fuzz}
if ! ls fuzz/*/CMakeLists.txt >/dev/null 2>&1; then
  echo "no fuzz targets"; exit 0
fi
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVANE_WITH_QT=OFF -DKORVANE_FUZZ=ON -DKORVANE_SANITIZE=address -DKORVANE_BENCH=OFF >/dev/null
targets=$(cd fuzz && for d in */; do
  [ -f "$d/CMakeLists.txt" ] || continue
  sed -n 's/^ *korvane_add_fuzzer(\([A-Za-z0-9_]*\).*/\1/p' "$d/CMakeLists.txt"
done)
# shellcheck disable=SC2086
cmake --build "$BUILD_DIR" -j "$(nproc)" --target $targets
for t in $targets; do
  if [ -n "$FILTER" ] && [[ "$t" != *"$FILTER"* ]]; then continue; fi
  seeds=$(ls -d fuzz/*/corpus_"$t" 2>/dev/null | head -n1 || true)
  dict=$(ls fuzz/*/"$t".dict 2>/dev/null | head -n1 || true)
  dictarg=""
  [ -n "$dict" ] && dictarg="-dict=$dict"
  work="$BUILD_DIR/corpus/$t"
  mkdir -p "$work"
  echo "== fuzzing $t for ${SECONDS_EACH}s"
  # shellcheck disable=SC2086
  ASAN_OPTIONS=detect_leaks=1 "$BUILD_DIR/fuzzers/$t" -max_total_time="$SECONDS_EACH" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 $dictarg "$work" $seeds 2>&1 | tail -n 12
done
