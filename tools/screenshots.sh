#!/usr/bin/env bash
# Renders each of the ten pages of the main window to PNG, on a copy of the demo installation:
# OUT_DIR/page<k>.png with the default palette, OUT_DIR/dark/page<k>.png with the dark Fusion
# palette (TAVICUST_PALETTE=dark).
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

mkdir -p "$out/dark"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
env -u TAVICUST_PALETTE "$build/tools/tavi_dump" "$build" "$client" --png "$out" >"$out/controls.json"
TAVICUST_PALETTE=dark "$build/tools/tavi_dump" "$build" "$client" --png "$out/dark" >/dev/null
echo "Pictures of the ten pages in $out (dark palette: $out/dark) and controls.json"
