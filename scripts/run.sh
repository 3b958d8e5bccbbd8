#!/usr/bin/env bash
# Quick start, first command: install what is missing, build, and start Korvane's main job
# on the bundled sample data sheets.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
BUILD_DIR=${KORVANE_BUILD_DIR:-build}
if [ -x "$BUILD_DIR/bin/korvane-cli" ]; then
  exec "$BUILD_DIR/bin/korvane-cli" eds list
fi
echo "Build finished; $BUILD_DIR/bin holds the programs."
