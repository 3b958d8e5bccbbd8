#!/usr/bin/env bash
# Installs the Debian 12 packages that Korvane's build, tests, benchmarks and fuzzers need.
# Only missing packages are installed; run as root (or with sudo available).
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools libgl-dev
  # SVG icons: the module and its icon-engine and image-format plug-ins.
  qt6-svg-dev libqt6svg6 qt6-qpa-plugins qt6-serialport-dev
  # The trend view of the status window; Qt Charts needs the Qt OpenGL module's CMake files,
  # which its package does not pull in.
  qt6-charts-dev libqt6opengl6-dev
  # Qt's own texts (standard buttons, file dialogs) in German and Spanish.
  qt6-translations-l10n
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libcli11-dev
  libmodbus-dev socat mbpoll python3 python3-pymodbus python3-serial
  # pymodbus only recommends these: its server and client modules import serial_asyncio;
  # typer serves its command line, installed so the peers run as pymodbus is meant to.
  python3-serial-asyncio python3-typer
  clang libclang-rt-14-dev clang-format
  # Xvfb for the widget screenshots; Qt needs at least one font to draw text.
  xvfb xauth fontconfig fonts-dejavu-core
  # Validators of the desktop entry, the file types and the AppStream description, so that
  # their tests run on every machine (the Debian package recommends desktop-file-utils too).
  desktop-file-utils shared-mime-info appstream
  # pdfinfo and pdftotext read back the PDF files the print tests write.
  poppler-utils
  # Optional compiler cache for repeated builds: CMAKE_CXX_COMPILER_LAUNCHER=ccache.
  ccache
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
