#!/usr/bin/env bash
# clang-tidy with the root .clang-tidy over every source file of a configured build (default
# build/, which ./test makes; its compile_commands.json names the files and their flags).
# Parsing Qt's headers makes this take several CPU-minutes, so ./test does not run it: run it
# before landing a change that touches many files.
# Usage: scripts/tidy.sh [build dir] [file regex ...]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
shift || true
JOBS=${TAVI_JOBS:-$(nproc)}
[ -f "$BUILD/compile_commands.json" ] || { echo "no $BUILD/compile_commands.json: configure first"; exit 1; }
patterns=("$@")
[ ${#patterns[@]} -gt 0 ] || patterns=("^$ROOT/(src|tests|fuzz|bench|tools)/")
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
# Findings in our headers count, those in moc output and in Qt's headers do not.
run-clang-tidy -p "$BUILD" -j "$JOBS" -quiet \
  -header-filter="^$ROOT/(src|tests|fuzz|bench|tools)/|^$BUILD/include/" \
  "${patterns[@]}" >"$log" 2>&1 || status=$?
# The findings only, without the per-file command lines and counts.
grep -E -A3 '(warning|error): ' "$log" | grep -v '^clang-tidy-\|^[0-9]* warnings\? generated' || true
[ $status -eq 0 ] && echo "clang-tidy: no findings."
exit $status
