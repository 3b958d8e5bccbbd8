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
# The status window is also shown against a simulated drive, a fresh one per language.
sim=""
simout=$(mktemp)
stop_sim() {
  if [ -n "$sim" ]; then kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true; fi
  sim=""
}
trap 'stop_sim; rm -f "$simout"' EXIT
for lang in English German Spanish; do
  cfg=$(mktemp -d)
  # Three drives on one port for Find Drives: units 10 and 11 with their sheets, 12 of a drive
  # type no sheet has; the status window shows the one at 10. The drive set below is the one
  # line of the Write History window's picture.
  export KORVANE_HISTORY_FILE="$cfg/write-history.jsonl"
  "$BUILD_DIR/bin/korvane-drivesim" --drive 10:EDS/zv-vector-sw3.7.kpe --drive 11:EDS/zc-compact-sw2.5.kpe:2 \
    --drive 12:EDS/zp-pump-sw1.2.kpe --drive-identity 12:9:1:1.2 --tcp 0 --seed 1 >"$simout" 2>&1 &
  sim=$!
  for _ in $(seq 1 200); do grep -q '^ready' "$simout" && break; sleep 0.05; done
  port=$(awk '/^tcp/ {print $2}' "$simout")
  "$BUILD_DIR/bin/korvane-cli" drive set KeyboardSpeed=1200 --tcp "127.0.0.1:$port" --address 10 \
    --eds-dir "$BUILD_DIR/EDS" >/dev/null
  # A new X server per language so that nothing carries over.
  XDG_CONFIG_HOME="$cfg" XDG_DATA_HOME="$cfg" LANG=C.UTF-8 QT_QPA_PLATFORM=xcb KORVANE_SHOTS_SIM_PORT="$port" \
    xvfb-run -a -s "-screen 0 1280x800x24" "$BUILD_DIR/bin/korvane-shots" "$OUT" "$lang" $SAMPLE
  stop_sim
  rm -rf "$cfg"
done
ls "$OUT"
