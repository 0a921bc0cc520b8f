# bash completion for vantorel4-cli: its commands and options, the names of
# the fields that `set` takes (`vantorel4-cli fields --settable`), and
# aircraft files.

_vantorel4_cli()
{
    # The words up to the cursor, split at blanks only: bash would also split
    # FIELD=TEXT at the equals sign.
    local line=${COMP_LINE:0:COMP_POINT}
    local -a words
    read -r -a words <<<"$line"
    [[ $line == *[[:blank:]] ]] && words+=("")
    local cur=${words[-1]} command=${words[1]-}
    COMPREPLY=()

    if ((${#words[@]} == 2)); then
        mapfile -t COMPREPLY < <(compgen -W 'show set history undo redo revert diff fields --help --version' -- "$cur")
        return
    fi
    # The words before the cursor: options until "--", then operands, and
    # how many of them came before the "--".
    local operands=0 ended=0 before=0 w
    for w in "${words[@]:2:${#words[@]}-3}"; do
        if ((ended)) || [[ $w != -* ]]; then
            operands=$((operands + 1))
        elif [[ $w == -- ]]; then
            ended=1
            before=$operands
        fi
    done
    if ((!ended)) && [[ $cur == -* ]]; then
        case $command in
        show) mapfile -t COMPREPLY < <(compgen -W '-- --json --jsonl --csv --help' -- "$cur") ;;
        set) mapfile -t COMPREPLY < <(compgen -W '-- --dry-run --as-typed --force --help' -- "$cur") ;;
        history) mapfile -t COMPREPLY < <(compgen -W '-- --json --help' -- "$cur") ;;
        undo | redo | revert) mapfile -t COMPREPLY < <(compgen -W '-- --force --help' -- "$cur") ;;
        diff) mapfile -t COMPREPLY < <(compgen -W '-- --help' -- "$cur") ;;
        fields) mapfile -t COMPREPLY < <(compgen -W '--settable --help' -- "$cur") ;;
        esac
        return
    fi
    case $command in
    set)
        # FILE then the fields, each followed by its text; or the fields,
        # "--" and the files. Before any operand, either comes first.
        if ((!ended || before == 0)); then
            [[ $cur == *=* ]] && return
            local fields
            fields=$("${words[0]}" fields --settable 2>/dev/null | sed 's/$/=/')
            mapfile -t COMPREPLY < <(compgen -W "$fields" -- "$cur")
            compopt -o nospace 2>/dev/null
            ((operands >= 1)) && return
        fi
        ;;
    show | undo | redo | revert) ;;
    diff) ((operands < 2)) || return ;;
    history) ((operands < 1)) || return ;;
    *) return ;;
    esac
    # Aircraft files, in any case, and folders to find them in; a folder
    # whose name ends in .AIR once.
    compopt -o filenames 2>/dev/null
    mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <({ compgen -d -- "$cur"; compgen -f -X '!*.[Aa][Ii][Rr]' -- "$cur"; } | sort -u)
}
complete -F _vantorel4_cli vantorel4-cli
