# fish completion for tavicust: its commands, options, setting keys, list entries and the
# client folders the search finds. The words come from the program itself.

function __tavicust_words
    command tavicust complete $argv 2>/dev/null
end

# The command's words typed so far, without the options and their values.
function __tavicust_args
    set -l args
    set -l skip 0
    set -l typed (commandline -opc)
    set -e typed[1]
    for w in $typed
        if test $skip -eq 1
            set skip 0
            continue
        end
        switch $w
            case --client-folder --page --file --generation --format --client --icon
                set skip 1
            case '-*'
            case '*'
                set -a args $w
        end
    end
    for a in $args
        echo $a
    end
end

function __tavicust_at
    set -l args (__tavicust_args)
    test (count $args) -eq (count $argv); or return 1
    for i in (seq (count $argv))
        test "$argv[$i]" = '*'; and continue
        test "$args[$i]" = "$argv[$i]"; or return 1
    end
    return 0
end

function __tavicust_values
    set -l token (commandline -ct)
    set -l key (string split -m1 = -- $token)[1]
    for entry in (__tavicust_words values $key)
        printf '%s=%s\n' $key $entry
    end
end

complete -c tavicust -f
complete -c tavicust -n '__tavicust_at' -a '(__tavicust_words commands)'
complete -c tavicust -l client-folder -r -a '(__tavicust_words installations)' -d 'client folder'
complete -c tavicust -l json -d 'one JSON object on stdout'
complete -c tavicust -l dry-run -d 'show what would change'
complete -c tavicust -l yes -d 'confirm'
complete -c tavicust -n '__fish_seen_subcommand_from settings' -l page -x -a '(seq 1 10)'
complete -c tavicust -n '__fish_seen_subcommand_from settings' -l all
complete -c tavicust -n '__fish_seen_subcommand_from settings' -l defaults
complete -c tavicust -n '__fish_seen_subcommand_from settings' -l generation -x
complete -c tavicust -n '__fish_seen_subcommand_from history' -l file -x -a 'ini book'
complete -c tavicust -n '__fish_seen_subcommand_from archive' -l register
complete -c tavicust -n '__fish_seen_subcommand_from book' -l merge
complete -c tavicust -n '__fish_seen_subcommand_from book' -l format -x -a 'csv csv-utf8 vcard vcard-folder ldif mutt'
complete -c tavicust -n '__fish_seen_subcommand_from register' -l client -x -a 'tavi taviq'
complete -c tavicust -n '__fish_seen_subcommand_from register' -l icon -r -F
complete -c tavicust -n '__fish_seen_subcommand_from register' -l no-icon
complete -c tavicust -n '__tavicust_at settings' -a 'list get set reset diff export import'
complete -c tavicust -n '__tavicust_at history' -a 'list restore'
complete -c tavicust -n '__tavicust_at archive' -a 'create restore'
complete -c tavicust -n '__tavicust_at book' -a 'show export import'
complete -c tavicust -n '__tavicust_at register; or __tavicust_at unregister' -a 'mail run-path'
complete -c tavicust -n '__tavicust_at settings get; or __tavicust_at settings reset' -a '(__tavicust_words keys)'
complete -c tavicust -n '__fish_seen_subcommand_from set; and not string match -q "*=*" -- (commandline -ct)' -a '(__tavicust_words keys | string replace -r "\$" "=")'
complete -c tavicust -n '__fish_seen_subcommand_from set; and string match -q "*=*" -- (commandline -ct)' -a '(__tavicust_values)'
complete -c tavicust -n '__tavicust_at settings export; or __tavicust_at settings import; or __tavicust_at archive "*"; or __tavicust_at book export; or __tavicust_at book import' -F
