#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Vellumdex developers
# SPDX-License-Identifier: GPL-3.0-or-later
# vellumdex-cli as a terminal and a pipe see it: progress only on a
# terminal, skipped paths with their reason and exit status 3, -q, and
# output that cannot be written. Usage: terminal_conventions.sh VELLUMDEX-CLI
set -u
cli=$1
work=$(mktemp -d)
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
chmod 755 "$work"
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# A folder nobody may read, and enough files for progress to show.
mkdir -p "$work/drive/open" "$work/drive/closed" "$work/state"
for i in 1 2 3 4 5 6 7 8 9 10; do : >"$work/drive/open/f$i"; done
: >"$work/drive/closed/secret"
chmod 0 "$work/drive/closed"
chmod 777 "$work" "$work/state"
export XDG_STATE_HOME="$work/state" XDG_CONFIG_HOME="$work/config"

# Root reads every folder: then the tool runs as the user "nobody".
as_user() {
    if [ "$(id -u)" = 0 ]; then
        setpriv --reuid=65534 --regid=65534 --clear-groups --reset-env -- \
            env XDG_STATE_HOME="$work/user-state" XDG_CONFIG_HOME="$work/user-config" "$@"
    else
        "$@"
    fi
}

new_catalogue() {
    rm -f "$work/c.bup" "$work/c.bup.info" "$work/c.bup.db"
    "$cli" new "$work/c.bup" >/dev/null || fail "new"
    chmod 666 "$work/c.bup"
}

# Piped: no progress; the skipped folder named with its reason; status 3.
new_catalogue
as_user "$cli" scan "$work/c.bup" "$work/drive" --name Piped >"$work/out" 2>"$work/err"
status=$?
[ "$status" = 3 ] || fail "a scan that skipped a folder exits $status, not 3"
grep -qx "vellumdex-cli: skipped $work/drive/closed: Permission denied" "$work/err" ||
    fail "the skipped folder is not named: $(cat "$work/err")"
grep -q "so far" "$work/err" && fail "progress shown on a pipe: $(cat "$work/err")"
grep -v '^vellumdex-cli: ' "$work/err" | grep -q . && fail "a message without the prefix: $(cat "$work/err")"
grep -qx "1 folder or file skipped: it could not be read" "$work/out" || fail "summary: $(cat "$work/out")"

# -q: nothing on stderr, the status still says it.
new_catalogue
as_user "$cli" scan "$work/c.bup" "$work/drive" --name Quiet -q >/dev/null 2>"$work/err"
status=$?
[ "$status" = 3 ] || fail "-q scan exits $status, not 3"
[ -s "$work/err" ] && fail "-q still wrote: $(cat "$work/err")"

# On a terminal (script gives one): progress with files and folders, then
# cleared by a carriage return.
new_catalogue
chmod 755 "$work/drive/closed"
script -qec "\"$cli\" scan \"$work/c.bup\" \"$work/drive\" --name Terminal" "$work/typescript" >/dev/null 2>&1
status=$?
[ "$status" = 0 ] || fail "the scan on a terminal exits $status"
grep -Eq "vellumdex-cli: [0-9]+ files?, [0-9]+ folders? so far" "$work/typescript" ||
    fail "no progress on a terminal: $(od -c "$work/typescript" | head -20)"
# Cleared: blanks between two carriage returns, then the summary.
tr '\r' '\n' <"$work/typescript" | grep -qx '  *' || fail "the progress line was not cleared"
grep -q "11 entries recorded" "$work/typescript" || fail "no summary on the terminal"
script -qec "\"$cli\" scan \"$work/c.bup\" \"$work/drive\" --name TerminalQuiet -q" "$work/typescript" >/dev/null 2>&1
grep -q "so far" "$work/typescript" && fail "progress shown with -q"

# Output that cannot be written is an error with its reason.
if [ -w /dev/full ]; then
    "$cli" mirrors "$work/c.bup" >/dev/full 2>"$work/err"
    status=$?
    [ "$status" = 1 ] || fail "mirrors >/dev/full exits $status, not 1"
    grep -qx "vellumdex-cli: cannot write the output: No space left on device" "$work/err" ||
        fail "no message for /dev/full: $(cat "$work/err")"
    "$cli" --help >/dev/full 2>/dev/null && fail "--help >/dev/full exits 0"
fi

[ "$failures" = 0 ] || exit 1
echo "all passed"
