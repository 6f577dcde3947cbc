# Shared set-up of ./run and ./test: Debian packages, the build, the demo copy.
# Sourced, not run.

TAVI_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
TAVI_BUILD=${TAVI_BUILD:-$TAVI_ROOT/build}
TAVI_DEMO=${TAVI_DEMO:-$TAVI_ROOT/demo-copy}
TAVI_JOBS=${TAVI_JOBS:-$(nproc)}

TAVI_PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev libicu-dev libsqlite3-dev
  libx11-dev fonts-ipafont-gothic fonts-ipafont-mincho qt6-translations-l10n libgtest-dev libgmock-dev xvfb xdotool nginx tinyproxy
  libbenchmark-dev clang libclang-rt-dev
  dpkg-dev lintian desktop-file-utils appstream man-db x11-utils clang-format clang-tidy
  wine wine64 gcc-mingw-w64-x86-64 locales-all xdg-utils libglib2.0-bin
  python3-vobject openbox at-spi2-core gir1.2-atspi-2.0 python3-gi dbus-daemon khard abook mutt
  libarchive-dev ansible-core zsh fish crudini)

tavi_install_packages() {
  local missing=() p
  for p in "${TAVI_PACKAGES[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}" ||
    { "${sudo[@]}" apt-get update && "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y --no-install-recommends "${missing[@]}"; }
}

# tavi_lsan_options <suppressions file> <spare folder>: LeakSanitizer's options for the runs
# under the sanitizers. The sanitizers read a value up to the next blank, colon or comma unless
# it is in single or double quotes, so the file's path is quoted; a path that holds both quote
# characters is copied into the spare folder first.
tavi_lsan_options() {
  local file=$1 q="'"
  [[ $file == *"'"* ]] && q='"'
  if [[ $file == *"$q"* ]]; then
    cp "$file" "$2/lsan.supp"
    file=$2/lsan.supp
  fi
  printf 'suppressions=%s%s%s:print_suppressions=0' "$q" "$file" "$q"
}

# tavi_build <build dir> [extra cmake arguments...]
tavi_build() {
  local dir=$1
  shift
  cmake -S "$TAVI_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  ninja -C "$dir" -j"$TAVI_JOBS"
}

# A writable copy of the demo installation: CP932 text with CR LF, the stand-in client
# as Tavi.exe and TaviQ.exe. Made once; later runs keep the user's changes.
tavi_prepare_demo() {
  local dest=$1 build=$2 f
  if [ ! -f "$dest/Tavi.ini" ]; then
    mkdir -p "$dest"
    for f in Tavi.ini Address.lst Address.dat Tavi.log; do
      sed 's/$/\r/' "$TAVI_ROOT/demo/$f.txt" | iconv -f UTF-8 -t CP932 >"$dest/$f"
    done
  fi
  cp -f "$build/tools/tavi_standin_client" "$dest/Tavi.exe"
  cp -f "$build/tools/tavi_standin_client" "$dest/TaviQ.exe"
}

# Seeds the own settings file beside the executable so a newcomer lands on the demo.
tavi_seed_own_settings() {
  local build=$1 demo=$2
  [ -f "$build/TaviCust.ini" ] && return 0
  printf '[General]\r\nVer=10402\r\nTaviDir=%s/\r\nOpenExe=NotePad.exe\r\ncmbMail=0\r\ncmbApps=0\r\ncmbShell=0\r\n' \
    "$demo" >"$build/TaviCust.ini"
}
