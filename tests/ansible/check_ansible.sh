#!/usr/bin/env bash
# The Ansible settings module run by ansible-playbook on this machine (connection local) on a
# copy of the demo client: the first run changes the keys, a second changes nothing, check mode
# writes nothing and diff mode shows the keys.
set -uo pipefail
src=$1 build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/client" "$work/state" "$work/config" "$work/ansible"
python3 - "$src/demo/Tavi.ini.txt" "$work/client/Tavi.ini" <<'PY'
import sys
text = open(sys.argv[1], encoding="utf-8").read().replace("\n", "\r\n")
open(sys.argv[2], "wb").write(text.encode("cp932"))
PY
export XDG_STATE_HOME=$work/state XDG_CONFIG_HOME=$work/config HOME=$work
export ANSIBLE_LIBRARY=$src/deploy/ansible/library ANSIBLE_LOCAL_TEMP=$work/ansible/tmp
export ANSIBLE_HOME=$work/ansible ANSIBLE_NOCOLOR=1 ANSIBLE_FORCE_COLOR=0 ANSIBLE_RETRY_FILES_ENABLED=0
unset DISPLAY
status=0
fail() { echo "FAIL: $*"; status=1; }

play() {  # the settings as YAML flow mapping, then ansible-playbook's own options
  local settings=$1
  shift
  cat >"$work/play.yml" <<YML
- hosts: localhost
  gather_facts: false
  tasks:
    - tavicust_settings:
        executable: $build/TaviCust
        client_folder: $work/client
        settings: $settings
YML
  ansible-playbook -i localhost, -c local -e ansible_python_interpreter=/usr/bin/python3 \
    "$@" "$work/play.yml" 2>&1
}
recap() { sed -n 's/.*localhost *: *ok=[0-9]* *changed=\([0-9]*\).*failed=\([0-9]*\).*/\1 \2/p' <<<"$1"; }
generations() { find "$work/state" -type f -path '*/Tavi.ini/*' | wc -l; }

settings='{SendHelo: smtp.example.org, LvAutoSort: 0, HeadEncoding: quoted-printable}'
demo=$(sha256sum <"$work/client/Tavi.ini")

# Check mode with diff: the keys shown, nothing written.
out=$(play "$settings" --check --diff)
[ "$(recap "$out")" = "1 0" ] || fail "check mode: not one change: $out"
[ "$(sha256sum <"$work/client/Tavi.ini")" = "$demo" ] || fail "check mode wrote Tavi.ini"
[ "$(generations)" -eq 0 ] || fail "check mode kept a generation"
for line in '+SendHelo=smtp.example.org' '-SendHelo=mail.example.jp' '+LvAutoSort=0' '-LvAutoSort=2'; do
  grep -qxF -- "$line" <<<"$out" || fail "check mode's diff lacks $line: $out"
done

# The first run writes the three keys in one write; the second changes nothing.
out=$(play "$settings" --diff)
[ "$(recap "$out")" = "1 0" ] || fail "first run: not one change: $out"
grep -qxF -- '+HeadEncoding=3' <<<"$out" || fail "the diff does not show the stored value: $out"
[ "$(generations)" -eq 1 ] || fail "first run: $(generations) generations, not 1"
iconv -f CP932 "$work/client/Tavi.ini" | tr -d '\r' | grep -qxF 'SendHelo=smtp.example.org' ||
  fail "first run: SendHelo not written"
written=$(sha256sum <"$work/client/Tavi.ini")
out=$(play "$settings" --diff)
[ "$(recap "$out")" = "0 0" ] || fail "second run: changed: $out"
[ "$(sha256sum <"$work/client/Tavi.ini")" = "$written" ] || fail "second run wrote Tavi.ini"
[ "$(generations)" -eq 1 ] || fail "second run kept a generation"

# A value the window refuses fails the task and writes nothing.
out=$(play '{SaveMsg: 2}')
[ "$(recap "$out")" = "0 1" ] || fail "a refused value did not fail the task: $out"
grep -q '0 or 1' <<<"$out" || fail "the failure does not say why: $out"
[ "$(sha256sum <"$work/client/Tavi.ini")" = "$written" ] || fail "a refused value wrote Tavi.ini"
[ $status -eq 0 ] && echo "ansible settings module: check, first and second run as expected"
exit $status
