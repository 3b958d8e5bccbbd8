#!/usr/bin/env bash
# The communications tests under the thread sanitizer (channels and their worker threads).
# Usage: tests/comms/tsan.sh   (build dir: $KORVANE_TSAN_BUILD_DIR, default build-tsan-comms)
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR=${KORVANE_TSAN_BUILD_DIR:-build-tsan-comms}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_WITH_QT=OFF \
  -DKORVANE_SANITIZE=thread -DKORVANE_BENCH=OFF >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)" --target comms_tests comms_c_header_use korvane-faultpeer korvane-mbserver
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --test-dir "$BUILD_DIR" -L comms --output-on-failure -j "$(nproc)" --timeout 300
