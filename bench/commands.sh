#!/usr/bin/env bash
# Whole-process timings of the command line against the tools people script INI files with:
#   `settings set` of one key on the demo's Tavi.ini and on one of 100,000 lines, against
#   `crudini --set` of the same key on a copy of the same file (goal: ≤ 0.5 × crudini), and
#   `settings list --json` on the demo against `cat` of the file (goal: median ≤ 50 ms).
# Min, median and max over N runs (default 20), each run on a fresh copy of the file.
# Usage: bench/commands.sh [N]   (needs build/TaviCust, crudini and the en_US.ISO-8859-1 locale of
# locales-all; TAVI_BUILD names another build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAVI_BUILD:-$root/build}
runs=${1:-20}
tool=$build/TaviCust
command -v crudini >/dev/null || { echo "crudini is missing (apt-get install crudini)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_STATE_HOME=$work/state XDG_CONFIG_HOME=$work/config
unset DISPLAY

# The demo as the client keeps it, and the same with 100,000 lines of an account section
# that no setting reads.
mkdir -p "$work/demo" "$work/big"
sed 's/$/\r/' "$root/demo/Tavi.ini.txt" | iconv -f UTF-8 -t CP932 >"$work/demo.ini"
{
  cat "$work/demo.ini"
  printf '[MAILBOX-99]\r\n'
  for i in $(seq 100000); do printf 'Key%d=value %d\r\n' "$i" "$i"; done
} >"$work/big.ini"

# stats <label> <numbers in ms...>: min, median and max
stats() {
  local label=$1
  shift
  printf '%s\n' "$@" | sort -n | awk -v label="$label" '
    { v[NR] = $1 }
    END { printf "%-44s min %7.1f  median %7.1f  max %7.1f ms\n", label, v[1], v[int((NR + 1) / 2)], v[NR] }'
}

# time_runs <file> <command...>: the command run N times on a fresh copy of file as $target
time_runs() {
  local file=$1
  shift
  local times=() start end
  for _ in $(seq "$runs"); do
    cp "$file" "$work/target/Tavi.ini"
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    end=$(date +%s%N)
    times+=("$(awk -v d=$((end - start)) 'BEGIN { print d / 1e6 }')")
  done
  printf '%s\n' "${times[@]}"
}

mkdir -p "$work/target"
for name in demo big; do
  file=$work/$name.ini
  mapfile -t ours < <(time_runs "$file" "$tool" settings set SendHelo=bench.example.jp \
    --client-folder "$work/target")
  # crudini reads the file in the locale's encoding and stops on CP932 bytes under UTF-8; a
  # Latin-1 locale lets it read them as bytes.
  mapfile -t theirs < <(time_runs "$file" env LC_ALL=en_US.ISO-8859-1 crudini --set \
    "$work/target/Tavi.ini" GENERAL SendHelo bench.example.jp)
  stats "settings set, $name" "${ours[@]}"
  stats "crudini --set, $name" "${theirs[@]}"
done
mapfile -t list < <(time_runs "$work/demo.ini" "$tool" settings list --json --client-folder \
  "$work/target")
mapfile -t cats < <(time_runs "$work/demo.ini" cat "$work/target/Tavi.ini")
stats "settings list --json, demo" "${list[@]}"
stats "cat, demo" "${cats[@]}"
