#!/usr/bin/env bash
# Checks that every program the tests start really runs, before anything is built: a
# package can be installed and still be unusable (pymodbus without its serial-asyncio
# module, for one). Prints one line per broken tool, naming the Debian package to install,
# and exits non-zero when there is any.
set -uo pipefail

PY=/usr/bin/python3
broken=0

fail() {  # fail WHAT PACKAGE
  echo "check-tools: $1 does not work; install the Debian package $2 (apt-get install -y $2)" >&2
  broken=1
}

quiet() { "$@" >/dev/null 2>&1; }

# `mbpoll -V` prints its version and exits 0; `socat -V` likewise; `Xvfb -help` exits 0
# with its usage. Each is run, not only looked up, so a broken install shows here.
# The Python checks go from the bottom up so that only the lowest missing piece is named.
if ! quiet "$PY" -c 'import sys'; then
  fail "$PY" python3
elif ! quiet "$PY" -c 'import serial'; then
  fail "the Python module serial" python3-serial
elif ! quiet "$PY" -c 'import serial_asyncio'; then
  fail "the Python module serial_asyncio" python3-serial-asyncio
elif ! quiet "$PY" -c 'import pymodbus.server, pymodbus.client, pymodbus.datastore'; then
  fail "the Python module pymodbus.server" python3-pymodbus
fi
if ! quiet mbpoll -V; then fail mbpoll mbpoll; fi
if ! quiet socat -V; then fail socat socat; fi
if ! quiet Xvfb -help; then fail Xvfb xvfb; fi
if ! quiet xauth -V; then fail xauth xauth; fi
if ! quiet pdfinfo -v; then fail pdfinfo poppler-utils; fi
if ! quiet pdftotext -v; then fail pdftotext poppler-utils; fi
if ! quiet fc-list; then fail fc-list fontconfig; elif [ -z "$(fc-list 2>/dev/null | head -n1)" ]; then
  fail "the font list (no font installed)" fonts-dejavu-core
fi

exit "$broken"
