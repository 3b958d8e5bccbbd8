#!/usr/bin/env bash
# The tests of the threaded layers under the thread sanitizer: communications (channels and
# their worker threads), the drive session and document logic, and the simulator.
# Usage: scripts/tsan.sh   (build dir: $KORVANE_TSAN_BUILD_DIR, default build-tsan)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${KORVANE_TSAN_BUILD_DIR:-build-tsan}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_WITH_QT=OFF \
  -DKORVANE_SANITIZE=thread -DKORVANE_BENCH=OFF >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)" --target \
  comms_tests comms_c_header_use korvane-faultpeer korvane-mbserver \
  logic_tests logic_doc_tests drivesim_tests korvane-drivesim korvane-cli
# Only the labelled suites run: the targets of the other suites are not built here.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --test-dir "$BUILD_DIR" -L '^(comms|logic|drivesim)$' --output-on-failure -j "$(nproc)" --timeout 600
