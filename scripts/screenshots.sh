#!/usr/bin/env bash
# Pictures of the desktop program's windows and dialogs in English, German and Spanish,
# taken under a virtual X server (Xvfb) with fresh settings.
# Usage: scripts/screenshots.sh [OUTDIR]   (default build/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${KORVANE_BUILD_DIR:-build}
OUT=${1:-$BUILD_DIR/screenshots}
cmake --build "$BUILD_DIR" -j "$(nproc)" --target korvane-shots korvane-cli korvane-drivesim korvane_translations korvane_data >/dev/null
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
SAMPLE=${KORVANE_SHOTS_FILE:-}
if [ -z "$SAMPLE" ]; then
  # A parameter file for one of the sample drives, so that the parameter list has rows.
  SAMPLE="$(mktemp -d)/sample.kpf"
  "$BUILD_DIR/bin/korvane-cli" kpf new --eds-dir "$BUILD_DIR/EDS" --type 4 --model 1 --sw 3.7 -o "$SAMPLE" >/dev/null
fi
for lang in English German Spanish; do
  cfg=$(mktemp -d)
  # A new X server per language so that nothing carries over.
  XDG_CONFIG_HOME="$cfg" XDG_DATA_HOME="$cfg" LANG=C.UTF-8 QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1280x800x24" "$BUILD_DIR/bin/korvane-shots" "$OUT" "$lang" $SAMPLE
  rm -rf "$cfg"
done
ls "$OUT"
