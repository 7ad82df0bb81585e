# SPDX-License-Identifier: GPL-3.0-or-later
# bash completion for vellumdex-cli. Commands, their operands and options
# are read from the tool's own --help, so they follow whatever it offers;
# mirror names come from "vellumdex-cli mirrors CATALOGUE".

# Prints the usage line of a command ("tree CATALOGUE MIRROR [--select KEY]...").
_vellumdex_cli_usage()
{
    "$1" --help 2>/dev/null | sed -n "s/^  \($2\) /\1 /p" | head -n 1
}

# Offers the mirror names of catalogue $2 that begin with $cur.
_vellumdex_cli_mirrors()
{
    [[ -n $2 && -f $2 ]] || return
    local names
    mapfile -t names < <("$1" mirrors "$2" 2>/dev/null)
    _vellumdex_cli_offer "${names[@]}"
}

# Offers the words of the rest of the arguments that begin with $cur, quoted.
_vellumdex_cli_offer()
{
    local word
    for word in "$@"; do
        [[ $word == "$cur"* ]] && COMPREPLY+=("$(printf '%q' "$word")")
    done
}

_vellumdex_cli()
{
    local cur prev program=$1
    COMPREPLY=()
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD - 1]}

    # The command and the operands typed before the word being completed.
    local command="" operands=() i word
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        case $word in
        --lang | --mirror | --select | --min-size | --max-size | --format | --filter | --templates | \
            --name | --pattern | --depth | --note | --location)
            ((i++)) ;;
        -*) ;;
        *)
            if [[ -z $command ]]; then command=$word; else operands+=("$word"); fi ;;
        esac
    done

    if [[ -z $command ]]; then
        if [[ $prev == --lang ]]; then
            _vellumdex_cli_offer English Svenska
        elif [[ $cur == -* ]]; then
            _vellumdex_cli_offer --lang --help --version
        else
            _vellumdex_cli_offer $("$program" --help 2>/dev/null | sed -n 's/^  \([a-z][a-z-]*\) .*/\1/p')
        fi
        return
    fi

    local usage
    usage=$(_vellumdex_cli_usage "$program" "$command")
    # The catalogue is the first operand wherever the usage names one.
    local catalogue=""
    [[ $usage == "$command CATALOGUE"* ]] && catalogue=${operands[0]/#\~/$HOME}

    case $prev in
    --mirror) _vellumdex_cli_mirrors "$program" "$catalogue"; return ;;
    --format) _vellumdex_cli_offer text tsv json; return ;;
    --lang) _vellumdex_cli_offer English Svenska; return ;;
    --templates) mapfile -t COMPREPLY < <(compgen -d -- "$cur"); return ;;
    --select | --min-size | --max-size | --filter | --name | --pattern | --depth | --note | --location)
        return ;;
    esac

    if [[ $cur == -* ]]; then
        _vellumdex_cli_offer $(grep -o -- '--[a-z][a-z-]*' <<<"$usage" | sort -u) --help
        return
    fi

    # The placeholder of this operand in the usage line, options left out, decides.
    local placeholders=() placeholder
    read -r -a placeholders <<<"$(sed 's/\[[^]]*--[^]]*\]\(\.\.\.\)\?//g; s/--[a-z-]*\( [A-Z_|]*\)\?//g; s/[][]//g' <<<"$usage")"
    placeholder=${placeholders[${#operands[@]} + 1]}
    case $placeholder in
    MIRROR*) _vellumdex_cli_mirrors "$program" "$catalogue" ;;
    CATALOGUE | SOURCE) compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -X '!*.[bB][uU][pP]' -- "$cur"; compgen -d -- "$cur") ;;
    ROOT) compopt -o filenames 2>/dev/null; mapfile -t COMPREPLY < <(compgen -d -- "$cur") ;;
    "") ;;
    *) compopt -o filenames 2>/dev/null; mapfile -t COMPREPLY < <(compgen -f -- "$cur") ;;
    esac
}
complete -F _vellumdex_cli vellumdex-cli
