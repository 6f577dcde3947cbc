#!/usr/bin/env bash
# Whole-program start-up time (process start until the main window is visible) and peak memory
# (peak RSS of a run that shows the window and rests a second) of TaviCust on a copy of the demo
# installation, against bench/baseline.cpp (a bare 427x368 Qt window with ten tabs).
# Usage: bench/startup.sh [runs, default 10]   (TAVI_BENCH_BUILD: build dir, default build-bench;
# TAVI_BENCH_PHASES=1 also prints the start-up steps of one run of bench/startup_phases.cpp)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
RUNS=${1:-10}
BUILD=${TAVI_BENCH_BUILD:-$ROOT/build-bench}
JOBS=${TAVI_JOBS:-2}
source "$ROOT/scripts/setup.sh"

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVICUST_BENCH=ON \
  -DTAVICUST_TESTS=OFF >/dev/null
ninja -C "$BUILD" -j"$JOBS" TaviCust definition_file tavi_standin_client tavi_bench_baseline \
  tavi_bench_startup_phases >/dev/null

WORK=$(mktemp -d /tmp/tavibench-XXXXXX)
XVFB_PID=
cleanup() {
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

# The tool runs from its own folder with its own settings file pointing at the demo copy, and
# its registry store in a private configuration folder.
mkdir -p "$WORK/app" "$WORK/config"
cp "$BUILD/TaviCust" "$BUILD/TaviCust.opt" "$WORK/app/"
tavi_prepare_demo "$WORK/demo" "$BUILD"
tavi_seed_own_settings "$WORK/app" "$WORK/demo"
export XDG_CONFIG_HOME=$WORK/config XDG_RUNTIME_DIR=$WORK/config

if [ -z "${DISPLAY:-}" ] || [ -n "${TAVI_BENCH_XVFB:-}" ]; then
  for n in $(seq 140 199); do [ -e "/tmp/.X11-unix/X$n" ] || break; done
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":$n"
  for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.05; done
fi

now_us() { echo $(($(date +%s%N) / 1000)); }

# run_once <program>: prints "<microseconds until visible> <peak RSS in KiB> <RSS at rest in KiB>".
# /usr/bin/time starts the program, so the program is its child.
run_once() {
  local program=$1 start pid child rss rest shown
  start=$(now_us)
  /usr/bin/time -f %M -o "$WORK/rss" "$program" >/dev/null 2>&1 &
  pid=$!
  shown= child=
  for _ in $(seq 2000); do
    [ -n "$child" ] || child=$(pgrep -P "$pid" | head -1)
    if [ -n "$child" ] && xdotool search --onlyvisible --pid "$child" >/dev/null 2>&1; then
      shown=$(now_us)
      break
    fi
    sleep 0.005
  done
  sleep 1
  rest=$(awk '/^VmRSS:/ {print $2}' "/proc/$child/status" 2>/dev/null || echo 0)
  [ -n "$child" ] && kill -TERM "$child" 2>/dev/null
  wait "$pid" 2>/dev/null || true
  rss=$(grep -E '^[0-9]+$' "$WORK/rss" | tail -1)
  [ -n "$shown" ] || { echo "window of $program never shown" >&2; exit 1; }
  echo "$((shown - start)) $rss $rest"
}

if [ "${TAVI_BENCH_PHASES:-}" = 1 ]; then
  # Where the tool's own start-up time goes, step by step (one run).
  (cd "$WORK/app" && "$BUILD/bench/tavi_bench_startup_phases" 2>/dev/null)
fi

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : int((a[NR/2]+a[NR/2+1])/2))}'; }

: >"$WORK/base" && : >"$WORK/tool"
run_once "$BUILD/bench/tavi_bench_baseline" >/dev/null  # warm the caches once for both
run_once "$WORK/app/TaviCust" >/dev/null
for i in $(seq "$RUNS"); do
  run_once "$BUILD/bench/tavi_bench_baseline" >>"$WORK/base"
  run_once "$WORK/app/TaviCust" >>"$WORK/tool"
done
bs=$(cut -d' ' -f1 "$WORK/base" | median)
ts=$(cut -d' ' -f1 "$WORK/tool" | median)
bm=$(cut -d' ' -f2 "$WORK/base" | median)
tm=$(cut -d' ' -f2 "$WORK/tool" | median)
br=$(cut -d' ' -f3 "$WORK/base" | median)
tr=$(cut -d' ' -f3 "$WORK/tool" | median)
awk -v bs="$bs" -v ts="$ts" -v bm="$bm" -v tm="$tm" -v br="$br" -v tr="$tr" -v n="$RUNS" 'BEGIN {
  printf "runs: %d each (medians)\n", n
  printf "start-up  baseline %7.1f ms   TaviCust %7.1f ms   ratio %.2f (goal <= 1.50)\n", bs/1000, ts/1000, ts/bs
  printf "peak RSS  baseline %7.1f MiB  TaviCust %7.1f MiB  ratio %.2f (goal <= 1.30)\n", bm/1024, tm/1024, tm/bm
  printf "RSS 1 s after shown: baseline %.1f MiB, TaviCust %.1f MiB (ratio %.2f)\n", br/1024, tr/1024, tr/br
}'
