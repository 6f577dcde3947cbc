#!/usr/bin/env bash
# Packaging checks: the desktop file, the AppStream metainfo, the man page, and the .deb built
# by CPack (fields, shipped files, lintian).
# usage: check_package.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
src=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fails=0
fail() {
  echo "FAIL: $*" >&2
  fails=$((fails + 1))
}

desktop-file-validate "$src/data/tavicust.desktop" || fail "desktop-file-validate"
# One main category, so menus list the tool once.
main=$(grep '^Categories=' "$src/data/tavicust.desktop" | tr ';=' '\n\n' |
  grep -cxE 'AudioVideo|Audio|Video|Development|Education|Game|Graphics|Network|Office|Science|Settings|System|Utility')
[ "$main" -eq 1 ] || fail "the desktop file has $main main categories"
appstreamcli validate --no-net "$src/data/org.tavicust.TaviCust.metainfo.xml" || fail "appstreamcli validate"

# The man page renders without a warning.
man_out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -P cat -l "$src/data/tavicust.1" 2>"$work/man.err")
[ -s "$work/man.err" ] && fail "man page warnings: $(cat "$work/man.err")"
grep -q 'tavicust - edit the settings of the Tavi and TaviQ mail clients' <<<"$man_out" || fail "man page NAME"
grep -q -- '--client-folder DIR' <<<"$man_out" || fail "man page lacks --client-folder"
# Both pages list every key of the window's shortcut list (F1).
keys=(Ctrl+S F5 Ctrl+D Ctrl+F Ctrl+Shift+D Ctrl+Shift+R F1 Ctrl+Tab Ctrl+PgDn Ctrl+Shift+Tab Ctrl+PgUp)
for key in "${keys[@]}"; do
  grep -qP -- "(?<![\w+])\Q$key\E(?![\w+])" <<<"$man_out" || fail "man page lacks the key $key"
done
# The Japanese page, rendered as a Japanese reader gets it and as lintian renders it.
for locale in ja_JP.UTF-8 C.UTF-8; do
  ja_out=$(LC_ALL=$locale MANWIDTH=80 man --warnings -E UTF-8 -P cat -l "$src/data/tavicust.ja.1" 2>"$work/man.ja.err")
  [ -s "$work/man.ja.err" ] && fail "Japanese man page warnings ($locale): $(cat "$work/man.ja.err")"
  grep -q 'tavicust - メールソフト Tavi と TaviQ の設定を変更する' <<<"$ja_out" || fail "Japanese man page NAME ($locale)"
  grep -q -- '--client-folder DIR' <<<"$ja_out" || fail "Japanese man page lacks --client-folder ($locale)"
  for key in "${keys[@]}"; do
    grep -qP -- "(?<![\w+])\Q$key\E(?![\w+])" <<<"$ja_out" || fail "Japanese man page lacks the key $key ($locale)"
  done
done
# The menu entry speaks Japanese to a Japanese desktop, and is found by English words too.
for key in 'GenericName\[ja\]=.*設定' 'Keywords\[ja\]=.*メール;設定;アドレス帳;' 'Keywords=.*mail;settings;address book;'; do
  grep -q "^$key" "$src/data/tavicust.desktop" || fail "the desktop file lacks $key"
done

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack"; exit 1; }
deb=$(ls "$work"/pkg/tavicust_*.deb)
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Maintainer)" = "TaviCust maintainers <maintainers@tavicust.org>" ] || fail "Maintainer: $(field Maintainer)"
# Library dependencies come from dpkg-shlibdeps, with the build machine's versions.
for lib in libicu libqt6widgets6 libsqlite3-0 libx11-6 libc6 libarchive; do
  field Depends | grep -q "$lib[0-9]* (>= \|$lib[0-9]*\(,\|$\)" || fail "Depends lacks $lib: $(field Depends)"
done
field Depends | grep -q 'qt6-qpa-plugins' || fail "Depends lacks the platform plugins"
field Recommends | grep -qw wine || fail "Recommends lacks wine: $(field Recommends)"

dpkg-deb -c "$deb" | awk '{print $6}' >"$work/files"
for f in ./usr/lib/tavicust/TaviCust ./usr/lib/tavicust/TaviCust.opt ./usr/bin/tavicust \
  ./usr/share/applications/tavicust.desktop ./usr/share/metainfo/org.tavicust.TaviCust.metainfo.xml \
  ./usr/share/icons/hicolor/scalable/apps/tavicust.svg ./usr/share/icons/hicolor/64x64/apps/tavicust.png \
  ./usr/share/man/man1/tavicust.1.gz ./usr/share/man/ja/man1/tavicust.1.gz \
  ./usr/share/doc/tavicust/copyright \
  ./usr/share/bash-completion/completions/tavicust ./usr/share/zsh/vendor-completions/_tavicust \
  ./usr/share/fish/vendor_completions.d/tavicust.fish \
  ./usr/share/doc/tavicust/changelog.Debian.gz; do
  grep -qxF "$f" "$work/files" || fail "the package lacks $f"
done
dpkg-deb -x "$deb" "$work/root"
zcat "$work/root/usr/share/doc/tavicust/changelog.Debian.gz" | head -n1 |
  grep -q "^tavicust ($(field Version)) " || fail "changelog.Debian.gz does not start with version $(field Version)"

# lintian: no error; the warnings kept are listed here with the reason.
#   initial-upload-closes-no-bugs: the package is not uploaded to Debian, so there is no
#   ITP bug for its first changelog entry to close.
if command -v lintian >/dev/null; then
  lintian --tag-display-limit 0 "$deb" >"$work/lintian" 2>/dev/null
  cat "$work/lintian"
  grep -v -e '^W: tavicust: initial-upload-closes-no-bugs' "$work/lintian" | grep -E '^(E|W):' &&
    fail "lintian reports errors or new warnings"
else
  echo "lintian is not installed: skipped"
fi

[ "$fails" -eq 0 ] && echo "packaging checks passed"
exit $((fails > 0))
