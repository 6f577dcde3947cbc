#!/usr/bin/env bash
# Whole-program start-up (process start until its first top-level window is mapped) and peak
# memory of TaviCust on a copy of the demo installation, against bench/baseline.cpp (a bare
# 427x368 Qt window with ten tabs), in interleaved pairs: each pair runs the baseline, then the
# tool, and gives one ratio per measure, so a machine that slows down for a while moves both.
# The map is seen by bench/mapwait.cpp, an X client that listens before it starts the program.
# Usage: bench/startup.sh [pairs, default 10]   (TAVI_BENCH_BUILD: build dir, default build-bench;
# TAVI_BENCH_PHASES=1 also prints the start-up steps of one run of bench/startup_phases.cpp)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
PAIRS=${1:-10}
BUILD=${TAVI_BENCH_BUILD:-$ROOT/build-bench}
JOBS=${TAVI_JOBS:-2}
REST_MS=1000
source "$ROOT/scripts/setup.sh"

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVICUST_BENCH=ON \
  -DTAVICUST_TESTS=OFF >/dev/null
ninja -C "$BUILD" -j"$JOBS" TaviCust definition_file tavi_standin_client tavi_bench_baseline \
  tavi_bench_startup_phases tavi_bench_mapwait >/dev/null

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
  for _ in $(seq 200); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.05; done
fi

MAPWAIT=$BUILD/bench/tavi_bench_mapwait
# run_once <program>: "<microseconds until mapped> <peak RSS KiB> <RSS KiB at rest>".
run_once() { "$MAPWAIT" "$REST_MS" "$1" 2>"$WORK/err" </dev/null || { cat "$WORK/err" >&2; exit 1; }; }

if [ "${TAVI_BENCH_PHASES:-}" = 1 ]; then
  # Where the tool's own start-up time goes, step by step (one run).
  (cd "$WORK/app" && "$BUILD/bench/tavi_bench_startup_phases" 2>/dev/null)
fi

run_once "$BUILD/bench/tavi_bench_baseline" >/dev/null  # warm the caches once for both
run_once "$WORK/app/TaviCust" >/dev/null
: >"$WORK/pairs"
for _ in $(seq "$PAIRS"); do
  echo "$(run_once "$BUILD/bench/tavi_bench_baseline") $(run_once "$WORK/app/TaviCust")" >>"$WORK/pairs"
done
# Columns: base map (us), base peak (KiB), base rest, tool map, tool peak, tool rest.
awk -v n="$PAIRS" '
  function stats(a, k, scale,   i, j, t, b) {
    for (i = 1; i <= k; i++) b[i] = a[i] / scale
    for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++) if (b[j] < b[i]) { t = b[i]; b[i] = b[j]; b[j] = t }
    return sprintf("min %7.2f  median %7.2f  max %7.2f", b[1], (k % 2 ? b[(k + 1) / 2] : (b[k / 2] + b[k / 2 + 1]) / 2), b[k])
  }
  { bm[NR] = $1; bp[NR] = $2; tm[NR] = $4; tp[NR] = $5
    rm[NR] = $4 / $1; rp[NR] = $5 / $2; rr[NR] = $6 / $3 }
  END {
    printf "pairs: %d (baseline, then TaviCust)\n", n
    printf "window mapped  baseline %s ms\n", stats(bm, NR, 1000)
    printf "               TaviCust %s ms\n", stats(tm, NR, 1000)
    printf "               ratio    %s   (goal <= 1.25)\n", stats(rm, NR, 1)
    printf "peak RSS       baseline %s MiB\n", stats(bp, NR, 1024)
    printf "               TaviCust %s MiB\n", stats(tp, NR, 1024)
    printf "               ratio    %s   (goal <= 1.20)\n", stats(rp, NR, 1)
    printf "RSS at rest    ratio    %s\n", stats(rr, NR, 1)
  }' "$WORK/pairs"
