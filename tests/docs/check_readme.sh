#!/usr/bin/env bash
# The README's package list is the set-up script's, and the two READMEs point at each other.
set -uo pipefail
root=$1
# shellcheck source=/dev/null
source "$root/scripts/setup.sh"
status=0
listed=$(sed -n '/<!-- packages:/,/<!-- end of packages -->/p' "$root/README.md" |
  grep -v '^<!--' | tr ',' '\n' | sed 's/^ *//; s/ *$//' | grep -v '^$' | sort)
wanted=$(printf '%s\n' "${TAVI_PACKAGES[@]}" | sort)
if [ -z "$listed" ]; then
  echo "README.md has no package list between its markers"
  status=1
elif [ "$listed" != "$wanted" ]; then
  echo "README.md's package list differs from TAVI_PACKAGES in scripts/setup.sh:"
  diff <(echo "$listed") <(echo "$wanted") | sed -n 's/^< /  only in README.md: /p; s/^> /  only in setup.sh: /p'
  status=1
fi
head -n 5 "$root/README.md" | grep -q '(README.ja.md)' || { echo "README.md does not link README.ja.md at its top"; status=1; }
head -n 5 "$root/README.ja.md" | grep -q '(README.md)' || { echo "README.ja.md does not link README.md at its top"; status=1; }
for f in HACKING.md docs/wine-registrations.md docs/safe-writes.md docs/measurements.md; do
  [ -s "$root/$f" ] || { echo "$f is missing"; status=1; }
done
[ $status -eq 0 ] && echo "README package list: ${#TAVI_PACKAGES[@]} packages, as in scripts/setup.sh"
exit $status
