#!/usr/bin/env bash
# Builds the libFuzzer targets in build-fuzz/ (clang, ASan + UBSan) and runs each for a bounded
# time on a seed corpus made from the test fixtures and the demo installation.
# Usage: fuzz/run.sh [seconds per target, default 5] [target ...]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$ROOT/scripts/setup.sh"
BUILD=${TAVI_FUZZ_BUILD:-$ROOT/build-fuzz}
SECONDS_EACH=${1:-5}
shift || true
JOBS=${TAVI_JOBS:-$(nproc)}

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DTAVICUST_FUZZ=ON -DTAVICUST_TESTS=OFF \
  -DTAVICUST_WERROR="${TAVICUST_WERROR:-OFF}" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
  >/dev/null
ninja -C "$BUILD" -j"$JOBS" fuzz_targets

SEEDS=$BUILD/seeds
rm -rf "$SEEDS"
mkdir -p "$SEEDS"

# CP932 with CR LF, as the tool finds these files on disk.
cp932() { sed 's/$/\r/' "$1" | iconv -f UTF-8 -t CP932; }
# Each line of a readable file as a seed of its own (CP932).
lines_as_seeds() {
  local dir=$1 file=$2 n=0 line
  while IFS= read -r line; do
    n=$((n + 1))
    printf '%s' "$line" | iconv -f UTF-8 -t CP932 >"$dir/$(basename "$file").$n" 2>/dev/null || true
  done <"$file"
}
seed_dir() { mkdir -p "$SEEDS/$1" && echo "$SEEDS/$1"; }

d=$(seed_dir profile_fuzz)
cp932 "$ROOT/demo/Tavi.ini.txt" >"$d/Tavi.ini"
cp932 "$ROOT/data/TaviCust.opt.txt" >"$d/TaviCust.opt"

d=$(seed_dir helpers_fuzz)
lines_as_seeds "$d" "$ROOT/data/TaviCust.opt.txt"
printf '%s' '2147483647' >"$d/max"
printf '%s' '-2147483648' >"$d/min"
printf '%s' '&H7FFF' >"$d/hex"

d=$(seed_dir addressbook_fuzz)
cp "$ROOT"/tests/fixtures/addressbook/*.lst "$ROOT"/tests/fixtures/addressbook/*.dat "$d/"
cp932 "$ROOT/demo/Address.lst.txt" >"$d/demo.lst"
cp932 "$ROOT/demo/Address.dat.txt" >"$d/demo.dat"

d=$(seed_dir csvimport_fuzz)
cp "$ROOT"/tests/fixtures/addressbook/*.csv "$d/"

d=$(seed_dir vcard_fuzz)
cp "$ROOT"/tests/fixtures/exchange/*.vcf "$d/"

d=$(seed_dir otherbooks_fuzz)
cp "$ROOT"/tests/fixtures/exchange/*.vcf "$ROOT"/tests/fixtures/exchange/*.csv "$d/"

# mimeapps.list as desktops and users write it: sections and keys given twice, CR LF, blanks,
# lists without their last ';', a file without a last line end.
d=$(seed_dir mimeapps_fuzz)
printf '[Default Applications]\nx-scheme-handler/mailto=thunderbird.desktop;\ntext/html=firefox.desktop\n' >"$d/default"
printf '[Added Associations]\r\nx-scheme-handler/mailto=evolution.desktop;\r\n[Default Applications]\r\n  x-scheme-handler/mailto = a.desktop  \r\n' >"$d/crlf"
printf '[Default Applications]\nx-scheme-handler/mailto=a.desktop;\n[Removed Associations]\nx-scheme-handler/mailto=b.desktop\n[Default Applications]\nx-scheme-handler/mailto=c.desktop;\nx-scheme-handler/mailto=d.desktop' >"$d/twice"
printf '# mine\n\n[Removed Associations]\nx-scheme-handler/mailto=wine-protocol-mailto.desktop;\n' >"$d/hidden"

d=$(seed_dir ldifmutt_fuzz)
cp "$ROOT"/tests/fixtures/exchange/*.ldif "$ROOT"/tests/fixtures/exchange/*aliases "$d/"

d=$(seed_dir version_fuzz)
body=$(cat "$ROOT/deploy/softsdata.ini")
printf 'HTTP/1.0 200 OK\r\nContent-Length: %d\r\nContent-Type: text/plain\r\n\r\n%s' \
  "$(wc -c <"$ROOT/deploy/softsdata.ini")" "$body" >"$d/ok"
cp "$ROOT/deploy/softsdata.ini" "$d/body"
printf 'HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nNot Found' >"$d/404"

d=$(seed_dir registryfile_fuzz)
cp "$ROOT/tests/fixtures/registry/system.reg" "$d/"
printf 'WINE REGISTRY Version 2\n[A\\\\B] 1\n@="v"\n"N"=hex(7):41,00,00,00\n"D"=dword:1\n' >"$d/small"

d=$(seed_dir picture_fuzz)
lines_as_seeds "$d" "$ROOT/demo/Tavi.ini.txt"

d=$(seed_dir headertemplate_fuzz)
lines_as_seeds "$d" "$ROOT/demo/Tavi.ini.txt"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$ROOT"/fuzz/*_fuzz.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
mkdir -p "$BUILD/artifacts"
status=0
for t in "${targets[@]}"; do
  corpus=$BUILD/corpus/$t
  mkdir -p "$corpus"
  echo "== $t (${SECONDS_EACH}s) =="
  if ! ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS=$(tavi_lsan_options "$ROOT/scripts/lsan.supp" "$BUILD") \
    QT_QPA_PLATFORM=offscreen "$BUILD/fuzz/$t" -max_total_time="$SECONDS_EACH" -timeout=10 \
    -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1 \
    -artifact_prefix="$BUILD/artifacts/$t-" "$corpus" "$SEEDS/$t" 2>"$BUILD/$t.log"; then
    status=1
    echo "$t FAILED; see $BUILD/$t.log and $BUILD/artifacts/"
    grep -E "ERROR|check failed|runtime error" "$BUILD/$t.log" | head -5
  else
    grep -E "stat::number_of_executed_units" "$BUILD/$t.log" || true
  fi
done
exit $status
