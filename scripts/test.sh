#!/usr/bin/env bash
# Quick start, second command: install what is missing, check that the programs the tests
# start work, build, and run every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/check-tools.sh
bash scripts/build.sh
BUILD_DIR=${KORVANE_BUILD_DIR:-build}
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)" --timeout 300
