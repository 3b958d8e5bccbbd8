#!/usr/bin/env bash
# Checks (never changes) that every C/C++ file follows .clang-format. Prints each file that
# differs and exits 1 when there is any. Generated files (*.inc, MessageIds.h) are left out.
# Usage: scripts/check-format.sh [FILE...]   (default: every tracked C/C++ file under
# src/ tools/ tests/ bench/ fuzz/). Fix one file with `clang-format -i FILE`.
set -euo pipefail
cd "$(dirname "$0")/.."
CLANG_FORMAT=${CLANG_FORMAT:-clang-format}
if ! command -v "$CLANG_FORMAT" >/dev/null 2>&1; then
  echo "check-format: $CLANG_FORMAT not found; install the Debian package clang-format" >&2
  exit 2
fi
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files -- 'src/*' 'tools/*' 'tests/*' 'bench/*' 'fuzz/*' |
    grep -E '\.(c|cc|cpp|h|hh|hpp)$' | grep -v '^src/base/MessageIds\.h$')
fi
differ=0
for f in "${files[@]}"; do
  if ! "$CLANG_FORMAT" --dry-run --Werror "$f" >/dev/null 2>&1; then
    echo "$f"
    differ=$((differ + 1))
  fi
done
if [ "$differ" -gt 0 ]; then
  echo "check-format: $differ of ${#files[@]} files differ from .clang-format" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files follow .clang-format"
