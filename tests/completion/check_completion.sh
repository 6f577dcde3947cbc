#!/usr/bin/env bash
# Loads the shell completions as each shell would and asks them for words: the program's
# commands, setting keys, a list's entries and the options of a command.
set -uo pipefail
src=$1 build=$2
bin=$(mktemp -d)
trap 'rm -rf "$bin"' EXIT
ln -s "$build/TaviCust" "$bin/tavicust"
export PATH="$bin:$PATH" LANG=C.UTF-8
status=0
expect() {  # what, words, wanted word
  if ! grep -qxF -- "$3" <<<"$2"; then
    echo "$1: '$3' not offered; offered:"
    head -n 20 <<<"$2" | sed 's/^/  /'
    status=1
  fi
}

bash_words() {  # the line typed so far
  bash --norc --noprofile -c '
    source "$1"
    complete -p tavicust >/dev/null || exit 3
    COMP_LINE=$2; COMP_POINT=${#COMP_LINE}
    read -ra COMP_WORDS <<<"$COMP_LINE"; COMP_CWORD=${#COMP_WORDS[@]}
    [[ $COMP_LINE == *" " ]] || ((COMP_CWORD--))
    _tavicust
    printf "%s\n" "${COMPREPLY[@]}"' bash "$src/data/completion/tavicust.bash" "$1"
}
loaded=$(bash --norc --noprofile -c 'source "$1"; complete -p tavicust' bash \
  "$src/data/completion/tavicust.bash")
[ "$loaded" = "complete -F _tavicust tavicust" ] || { echo "bash: not loaded: $loaded"; status=1; }
expect "bash commands" "$(bash_words 'tavicust ')" settings
expect "bash commands" "$(bash_words 'tavicust hi')" history
expect "bash verbs" "$(bash_words 'tavicust settings ')" reset
expect "bash keys" "$(bash_words 'tavicust settings get SendH')" SendHelo
expect "bash keys" "$(bash_words 'tavicust --json settings reset LvAuto')" LvAutoSort
expect "bash set" "$(bash_words 'tavicust settings set SendH')" SendHelo=
expect "bash entries" "$(bash_words 'tavicust settings set HeadEncoding=q')" quoted-printable
expect "bash options" "$(bash_words 'tavicust settings --')" --all
expect "bash options" "$(bash_words 'tavicust history --')" --file
# Every key of the catalogue is offered.
keys=$(tavicust complete keys)
[ "$(wc -l <<<"$keys")" -gt 50 ] || { echo "complete keys: too few keys"; status=1; }
[ "$(bash_words 'tavicust settings get ' | sort)" = "$(sort <<<"$keys")" ] ||
  { echo "bash: not every key offered"; status=1; }

# The file and the line go in as arguments, so a folder with blanks or quotes reads as it is.
fish_words() {
  fish --no-config -c 'source $argv[1]; complete -C $argv[2]' \
    "$src/data/completion/tavicust.fish" "$1" | cut -f1
}
expect "fish commands" "$(fish_words 'tavicust ')" settings
expect "fish verbs" "$(fish_words 'tavicust settings ')" diff
expect "fish keys" "$(fish_words 'tavicust settings get SendH')" SendHelo
expect "fish set" "$(fish_words 'tavicust settings set SendH')" SendHelo=
expect "fish entries" "$(fish_words 'tavicust settings set HeadEncoding=q')" HeadEncoding=quoted-printable
expect "fish options" "$(fish_words 'tavicust settings --a')" --all

# zsh: the function run as the completion system runs it, with compadd taking the words.
zsh_words() {  # the words before the one typed, then the typed part
  zsh -f -c '
    compadd() { local -a w=("$@"); (( ${w[(I)--]} )) && w=(${w[${w[(I)--]}+1,-1]}) || w=(${w:#-*});
                print -rl -- $w; }
    compset() { PREFIX=${PREFIX#*=}; }
    _files() { :; }; _alternative() { :; }
    words=(${(z)1} "$2"); CURRENT=${#words}; PREFIX=$2
    source "$3"' zsh "$1" "$2" "$src/data/completion/_tavicust"
}
zsh -n "$src/data/completion/_tavicust" || { echo "zsh: the completion does not parse"; status=1; }
expect "zsh commands" "$(zsh_words 'tavicust' '')" settings
expect "zsh verbs" "$(zsh_words 'tavicust settings' '')" export
expect "zsh keys" "$(zsh_words 'tavicust settings get' 'Send')" SendHelo
expect "zsh entries" "$(zsh_words 'tavicust settings set' 'HeadEncoding=q')" quoted-printable
expect "zsh options" "$(zsh_words 'tavicust archive' '--')" --register
exit $status
