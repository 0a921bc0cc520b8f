# bash completion for vantorel4-cli: its commands and options, the field
# names that `vantorel4-cli fields` lists, and aircraft files.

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
        mapfile -t COMPREPLY < <(compgen -W 'show set diff fields --help --version' -- "$cur")
        return
    fi
    if [[ $cur == -* ]]; then
        case $command in
        show) mapfile -t COMPREPLY < <(compgen -W '--json --csv --help' -- "$cur") ;;
        set) mapfile -t COMPREPLY < <(compgen -W '--dry-run --help' -- "$cur") ;;
        esac
        return
    fi
    case $command in
    set)
        # After the file come the fields, each followed by its text.
        local operands=0 w
        for w in "${words[@]:2:${#words[@]}-3}"; do
            [[ $w == -* ]] || operands=$((operands + 1))
        done
        if ((operands >= 1)); then
            [[ $cur == *=* ]] && return
            local fields
            fields=$("${words[0]}" fields 2>/dev/null | awk 'NR > 1 { print $1 "=" }')
            mapfile -t COMPREPLY < <(compgen -W "$fields" -- "$cur")
            compopt -o nospace 2>/dev/null
            return
        fi
        ;;
    show | diff) ;;
    *) return ;;
    esac
    # Aircraft files, in any case, and folders to find them in.
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -d -- "$cur"; compgen -f -X '!*.[Aa][Ii][Rr]' -- "$cur")
}
complete -F _vantorel4_cli vantorel4-cli
