#!/usr/bin/env bash
# Quick start, first command: install what is missing, build, and start Korvane on the bundled
# sample data sheets with the simulated demo drive running (drive type 4, model 1, software
# 3.7) on Modbus/TCP and the connection settings pointing at it. The demo keeps its settings
# in build/demo-settings, so the user's own settings are never touched.
# Without a display it says so and runs the headless demo: the data sheets, then the drive
# identified and a few parameters read through the same session the desktop program uses.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/check-tools.sh
# Only what the demo starts and needs: the programs, the serial link library, the translation
# catalogs and the data sheets. The tests are built by scripts/test.sh.
KORVANE_BUILD_TARGETS="korvane korvane-cli korvane-drivesim korvane_modbus korvane_translations korvane_data" \
  bash scripts/build.sh
BUILD=${KORVANE_BUILD_DIR:-build}
BIN=$BUILD/bin

echo "== data sheets (korvane-cli eds list)"
"$BIN/korvane-cli" eds list

echo
echo "== simulated demo drive (korvane-drivesim) on Modbus/TCP"
out=$(mktemp)
"$BIN/korvane-drivesim" --eds "$BIN/../EDS/zv-vector-sw3.7.kpe" --model 1 --address 10 --tcp 0 >"$out" &
sim=$!
trap 'kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true; rm -f "$out"' EXIT
for _ in $(seq 1 100); do
  grep -q '^ready' "$out" && break
  sleep 0.1
done
port=$(sed -n 's/^tcp \([0-9]*\).*/\1/p' "$out")
[ -n "$port" ] || { echo "the simulator did not start"; exit 1; }
echo "drive listening on 127.0.0.1:$port (Modbus/TCP, drive address 10)"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  settings=$(cd "$BUILD" && pwd)/demo-settings
  mkdir -p "$settings/Zentrik"
  cat >"$settings/Zentrik/Korvane.ini" <<INI
[COMMS_SETTINGS]
LastProtocol=1
MBTCP_DRIVE_ADDR=10
MBTCP_IP_ADDR_0=127.0.0.1
MBTCP_IP_PORT_0=$port
INI
  echo
  echo "== korvane (the desktop program); close its window to stop the demo drive"
  XDG_CONFIG_HOME="$settings" "$BIN/korvane"
else
  echo
  echo "No display (DISPLAY and WAYLAND_DISPLAY are not set): the desktop program cannot start here."
  echo "The headless demo follows instead."
  "$BIN/korvane-cli" drive identify --tcp "127.0.0.1:$port"
  "$BIN/korvane-cli" drive get --tcp "127.0.0.1:$port" DriveStatus MotorRatedCurrent CurrentLimit AccelTime
fi
