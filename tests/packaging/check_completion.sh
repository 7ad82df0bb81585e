# SPDX-License-Identifier: GPL-3.0-or-later
# The bash completion of vellumdex-cli offers its commands, a command's
# options, and the mirror names of the catalogue on the line.
# Usage: bash check_completion.sh vellumdex-cli.bash VELLUMDEX_CLI
set -uo pipefail
completion="$1"
cli="$2"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
export XDG_STATE_HOME="$stage/state"
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$stage/drive/photos"
echo x >"$stage/drive/photos/beach.jpg"
"$cli" new "$stage/c.bup" >/dev/null || fail "new"
for name in "Blue disk" Box; do
    "$cli" scan "$stage/c.bup" "$stage/drive" --name "$name" >/dev/null || fail "scan $name"
done

source "$completion"
complete_line() {
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _vellumdex_cli "$cli"
    printf '%s\n' "${COMPREPLY[@]}"
}
expect() {
    local want="$1" got
    shift
    got="$(complete_line "$@" | paste -sd ' ')"
    [ "$got" = "$want" ] || fail "'$*' offered '$got', not '$want'"
}
expect "tree" vellumdex-cli t
expect "dupes diff du" vellumdex-cli d
expect "Blue\\ disk Box" vellumdex-cli tree "$stage/c.bup" ""
expect "Box" vellumdex-cli diff "$stage/c.bup" "Blue disk" Bo
expect "Blue\\ disk" vellumdex-cli search "$stage/c.bup" jpg --mirror Bl
expect "Blue\\ disk Box" vellumdex-cli --lang Svenska info "$stage/c.bup" ""
expect "--count --format --select --stored --help" vellumdex-cli tree "$stage/c.bup" Box --
expect "text tsv json" vellumdex-cli du "$stage/c.bup" Box --format ""
expect "" vellumdex-cli tree "$stage/missing.bup" ""
echo "completion offers commands, options and mirror names"
