#!/usr/bin/env bash
# Renders each of the ten pages of the main window to PNG, on a copy of the demo installation.
# usage: tools/screenshots.sh [BUILD_DIR] [OUT_DIR]   (defaults: ./build, ./screenshots)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=${2:-$root/screenshots}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

client="$work/client"
mkdir -p "$client"
for f in Tavi.ini Address.lst Address.dat Tavi.log; do
  sed 's/$/\r/' "$root/demo/$f.txt" | iconv -f UTF-8 -t CP932 >"$client/$f"
done
cp "$build/tools/tavi_standin_client" "$client/Tavi.exe"
cp "$build/tools/tavi_standin_client" "$client/TaviQ.exe"

mkdir -p "$out"
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} \
  "$build/tools/tavi_dump" "$build" "$client" --png "$out" >"$out/controls.json"
echo "Pictures of the ten pages and controls.json in $out"
