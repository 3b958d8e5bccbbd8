#!/usr/bin/env bash
# Configures and builds Korvane into build/ (or $KORVANE_BUILD_DIR): everything, or only the
# targets named in $KORVANE_BUILD_TARGETS (separated by spaces).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${KORVANE_BUILD_DIR:-build}
# KORVANE_QUICK_BUILD=1 (set by CI): a build that checks behaviour, not speed: -O1, no debug
# information, no benchmarks.
quick=()
if [ "${KORVANE_QUICK_BUILD:-}" = 1 ]; then
  quick=(-DKORVANE_QUICK_BUILD=ON -DKORVANE_BENCH=OFF)
fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE:-RelWithDebInfo} "${quick[@]}" "$@" >/dev/null
targets=()
for target in ${KORVANE_BUILD_TARGETS:-}; do targets+=(--target "$target"); done
cmake --build "$BUILD_DIR" -j "$(nproc)" "${targets[@]}"
