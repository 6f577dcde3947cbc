#!/usr/bin/env bash
# The whole suite (./test) from fresh clones in folders that are not friendly to it:
#   1. a folder that other users cannot enter (mode 0700 parent), run by its owner;
#   2. as root only: the same for the nobody user, who owns the clone (a different user from
#      the one who made the build folder of any other run);
#   3. a path with blanks and non-ASCII characters.
# Each run is a full ./test (several minutes), one after another, so ./test does not call this.
# Usage: scripts/anyfolder.sh [commit, default HEAD]   (TAVI_JOBS is passed on)
# The clones hold the commit only, not uncommitted changes. A clone is removed when its run
# passes and kept, with its log beside it, when it fails.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$src" rev-parse "${1:-HEAD}")
jobs=${TAVI_JOBS:-6}
status=0

# clone_and_test <name> <clone folder> [command prefix that runs ./test as nobody...]
clone_and_test() {
  local name=$1 dir=$2
  shift 2
  git clone --quiet --no-hardlinks "$src" "$dir" || return 1
  git -C "$dir" checkout --quiet --detach "$commit" || return 1
  if [ $# -gt 0 ]; then chown -R nobody:nogroup "$dir" || return 1; fi
  echo "== $name: $dir =="
  if (cd "$dir" && "$@" env TAVI_JOBS="$jobs" ./test) >"$dir.log" 2>&1; then
    sed -n '/== CTest summary/,$p' "$dir.log"
    echo "$name: passed"
    rm -rf "$dir" "$dir.log"
  else
    sed -n '/== CTest summary/,$p' "$dir.log"
    echo "$name: FAILED; the clone is kept in $dir, the log in $dir.log"
    return 1
  fi
}

# 1. Below a 0700 folder of this user (as root, in root's home: no other user can enter it).
closed=$(mktemp -d "${HOME:-/tmp}/tavi-0700.XXXXXX")
chmod 700 "$closed"
mkdir -p "$closed/x"
if clone_and_test "closed folder ($(id -un))" "$closed/x/main"; then rm -rf "$closed"; else status=1; fi

# 2. As nobody, in a 0700 folder of nobody's (nobody's HOME may not exist: ./test makes one).
if [ "$(id -u)" -eq 0 ]; then
  other=$(mktemp -d /tmp/tavi-nobody.XXXXXX)
  chown nobody:nogroup "$other"
  chmod 700 "$other"
  if clone_and_test "closed folder (nobody)" "$other/main" \
    setpriv --reuid=nobody --regid=nogroup --init-groups; then
    rm -rf "$other"
  else
    status=1
  fi
else
  echo "== closed folder (nobody): left out, it needs root =="
fi

# 3. Blanks and non-ASCII characters in every path of the clone and its builds.
odd=$(mktemp -d "/tmp/tavi a b.XXXXXX")
mkdir -p "$odd/ü"
if clone_and_test "path with blanks" "$odd/ü/main"; then rm -rf "$odd"; else status=1; fi
exit $status
