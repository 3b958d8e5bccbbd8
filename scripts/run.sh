#!/usr/bin/env bash
# Quick start, first command: install what is missing, build, and run Korvane's main job on the
# bundled sample data sheets: index the data sheets, then start the simulated demo drive and
# identify it and read a few of its parameters over Modbus/TCP, as the desktop program does.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/check-tools.sh
bash scripts/build.sh
BIN=${KORVANE_BUILD_DIR:-build}/bin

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
echo "drive listening on 127.0.0.1:$port"
"$BIN/korvane-cli" drive identify --tcp "127.0.0.1:$port"
"$BIN/korvane-cli" drive get --tcp "127.0.0.1:$port" DriveStatus MotorRatedCurrent CurrentLimit AccelTime
