#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the terminal tool's --help and its manual page against each other:
# every command and every option named in one is named in the other.
# Commands: in --help the lines "  NAME ARGUMENTS" under "Commands:"; in the
# page the lines "*NAME* ..." of its COMMANDS section. Options: every word
# "--name" or "-x" in either text.
# Usage: check_cli_manual.sh VELLUMDEX_CLI MANUAL.scd
set -euo pipefail
cli="$1"
page="$2"

help="$("$cli" --help)" || { echo "FAIL: $cli --help exited with $?" >&2; exit 1; }

help_commands() { sed -n '/^Commands:/,/^$/p' <<<"$help" | sed -n 's/^  \([a-z][a-z-]*\)\( .*\)\?$/\1/p' | sort -u; }
page_commands() { sed -n '/^# COMMANDS/,/^# /p' "$page" | sed -n 's/^\*\([a-z][a-z-]*\)\*.*/\1/p' | sort -u; }
# A dash begins an option only after a space, a bracket, a bar, "*", "(" or
# the line's start; "tab-separated" and "UTF-8" are no options.
options() { grep -oE -- '(^|[][ *(|"])--?[a-zA-Z][a-zA-Z0-9-]*' | sed 's/^[^-]*//' | sort -u; }

status=0
compare() {
    local what="$1" in_help="$2" in_page="$3" missing
    missing="$(comm -23 <(echo "$in_help") <(echo "$in_page"))"
    if [ -n "$missing" ]; then
        echo "FAIL: ${what} in --help but not in $(basename "$page"):" $missing >&2
        status=1
    fi
    missing="$(comm -13 <(echo "$in_help") <(echo "$in_page"))"
    if [ -n "$missing" ]; then
        echo "FAIL: ${what} in $(basename "$page") but not in --help:" $missing >&2
        status=1
    fi
}
commands_help="$(help_commands)"
[ -n "$commands_help" ] || { echo "FAIL: no commands found in --help" >&2; exit 1; }
compare commands "$commands_help" "$(page_commands)"
compare options "$(options <<<"$help")" "$(grep -v '^;' "$page" | options)"
[ "$status" -eq 0 ] && echo "$(wc -l <<<"$commands_help") commands and their options agree"
exit "$status"
