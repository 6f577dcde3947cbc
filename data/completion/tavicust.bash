# bash completion for tavicust: its commands, options, setting keys, list entries and the
# client folders the search finds. The words come from the program itself.

_tavicust_words() {
  command tavicust complete "$@" 2>/dev/null
}

_tavicust() {
  local line=${COMP_LINE:0:COMP_POINT}
  local -a ws
  read -ra ws <<<"$line"
  local cur=""
  [[ $line == *[[:space:]] ]] || { cur=${ws[-1]}; unset 'ws[-1]'; }
  local prev=${ws[-1]:-} cmd="" verb="" i w
  for ((i = 1; i < ${#ws[@]}; i++)); do
    w=${ws[i]}
    case $w in
      --client-folder | --page | --file | --generation | --format | --client | --icon)
        ((i++)) ;;
      -*) ;;
      *) if [[ -z $cmd ]]; then cmd=$w; elif [[ -z $verb ]]; then verb=$w; fi ;;
    esac
  done
  local IFS=$'\n'
  COMPREPLY=()
  case $prev in
    --client-folder)
      COMPREPLY=($(compgen -W "$(_tavicust_words installations)" -- "$cur") $(compgen -d -- "$cur"))
      compopt -o filenames 2>/dev/null
      return ;;
    --page) COMPREPLY=($(compgen -W $'1\n2\n3\n4\n5\n6\n7\n8\n9\n10' -- "$cur")); return ;;
    --file) COMPREPLY=($(compgen -W $'ini\nbook' -- "$cur")); return ;;
    --format)
      COMPREPLY=($(compgen -W $'csv\ncsv-utf8\nvcard\nvcard-folder\nldif\nmutt' -- "$cur"))
      return ;;
    --client) COMPREPLY=($(compgen -W $'tavi\ntaviq' -- "$cur")); return ;;
    --icon) COMPREPLY=($(compgen -f -- "$cur")); compopt -o filenames 2>/dev/null; return ;;
    --generation) return ;;
  esac
  if [[ $cur == -* ]]; then
    local options=$'--client-folder\n--json\n--dry-run\n--yes'
    case $cmd in
      settings) options+=$'\n--page\n--all\n--defaults\n--generation' ;;
      history) options+=$'\n--file' ;;
      archive) options+=$'\n--register' ;;
      book) options+=$'\n--merge\n--format' ;;
      register) options+=$'\n--client\n--icon\n--no-icon' ;;
    esac
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    return
  fi
  if [[ -z $cmd ]]; then
    COMPREPLY=($(compgen -W "$(_tavicust_words commands)" -- "$cur"))
    return
  fi
  local verbs=""
  case $cmd in
    settings) verbs=$'list\nget\nset\nreset\ndiff\nexport\nimport' ;;
    history) verbs=$'list\nrestore' ;;
    archive) verbs=$'create\nrestore' ;;
    book) verbs=$'show\nexport\nimport' ;;
    register | unregister) verbs=$'mail\nrun-path' ;;
  esac
  if [[ -z $verb ]]; then
    [[ -n $verbs ]] && COMPREPLY=($(compgen -W "$verbs" -- "$cur"))
    return
  fi
  case $cmd:$verb in
    settings:get | settings:reset)
      COMPREPLY=($(compgen -W "$(_tavicust_words keys)" -- "$cur")) ;;
    settings:set)
      if [[ $cur == *=* ]]; then
        local key=${cur%%=*} value=${cur#*=} entry
        local -a entries
        entries=($(compgen -W "$(_tavicust_words values "$key")" -- "$value"))
        # With '=' a word break, the shell replaces only what follows it.
        local lead="$key="
        [[ $COMP_WORDBREAKS == *=* ]] && lead=""
        for entry in "${entries[@]}"; do COMPREPLY+=("$lead$(printf '%q' "$entry")"); done
      else
        COMPREPLY=($(compgen -S = -W "$(_tavicust_words keys)" -- "$cur"))
        compopt -o nospace 2>/dev/null
      fi ;;
    settings:export | settings:import | archive:* | book:export | book:import)
      COMPREPLY=($(compgen -f -- "$cur"))
      compopt -o filenames 2>/dev/null ;;
  esac
}

complete -F _tavicust tavicust
