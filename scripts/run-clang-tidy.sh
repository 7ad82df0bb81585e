#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vellumdex developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs clang-tidy (the checks of .clang-tidy) over every file of src/ in a
# build's compile database, one process per file, and fails on any finding
# in the program's own sources (src/, tests/).
# An error clang reports outside them (inside a system header, say) is no
# finding of ours: that file is checked once more on its own, and if the
# error stays it is shown as a note and does not fail the run. A run that
# fails without saying why also gets a second try, then fails.
# Usage: scripts/run-clang-tidy.sh BUILD_DIR
# CLANG_TIDY names the clang-tidy to run (default clang-tidy).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$1" && pwd)"
export CLANG_TIDY="${CLANG_TIDY:-clang-tidy}"
export VELLUMDEX_TIDY_BUILD="$build"
logs="$build/clang-tidy"
rm -rf "$logs"
mkdir -p "$logs"

jq -r '.[].file' "$build/compile_commands.json" | grep "^$root/src/" | sort -u >"$logs/files" || true
[ -s "$logs/files" ] || { echo "clang-tidy: no file of $root/src in $build/compile_commands.json" >&2; exit 1; }

# tidy_one NUMBER FILE: the output in NUMBER.log, the exit status in NUMBER.rc.
tidy_one() {
    local status=0
    "$CLANG_TIDY" -p "$VELLUMDEX_TIDY_BUILD" --quiet "$2" >"$VELLUMDEX_TIDY_LOGS/$1.log" 2>&1 || status=$?
    echo "$status" >"$VELLUMDEX_TIDY_LOGS/$1.rc"
}
export -f tidy_one
export VELLUMDEX_TIDY_LOGS="$logs"
run_all() {
    awk '{ printf "%d\t%s\n", NR, $0 }' "$1" |
        xargs -d '\n' -P "$(nproc)" -n 1 bash -c 'IFS=$'"'"'\t'"'"' read -r n f <<<"$1"; tidy_one "$n" "$f"' _
}

# The diagnostics of a log as "ours" or "foreign" lines: FILE:LINE:COL: warning|error: ...
diagnostics() {
    grep -E '^[^ :][^:]*:[0-9]+:[0-9]+: (warning|error): ' "$1" | while IFS= read -r line; do
        local path="${line%%:*}"
        path="$(realpath -m "$path")"
        case "$path" in
            "$root"/src/* | "$root"/tests/*) echo "ours $line" ;;
            *) echo "foreign $line" ;;
        esac
    done
}

# verdict NUMBER: clean, ours (a finding), foreign (errors outside our
# sources only) or unexplained (failed without a diagnostic).
verdict() {
    local rc
    rc="$(cat "$logs/$1.rc")"
    [ "$rc" -eq 0 ] && { echo clean; return; }
    diagnostics "$logs/$1.log" >"$logs/$1.diag"
    if grep -q '^ours ' "$logs/$1.diag"; then echo ours
    elif grep -q '^foreign ' "$logs/$1.diag"; then echo foreign
    else echo unexplained
    fi
}

run_all "$logs/files"
: >"$logs/again"
n=0
while IFS= read -r file; do
    n=$((n + 1))
    case "$(verdict "$n")" in
        foreign | unexplained) printf '%d\t%s\n' "$n" "$file" >>"$logs/again" ;;
    esac
done <"$logs/files"

# Second tries, one file at a time, their results in place of the first.
if [ -s "$logs/again" ]; then
    while IFS=$'\t' read -r n file; do
        tidy_one "$n" "$file"
    done <"$logs/again"
fi

failed=0
n=0
while IFS= read -r file; do
    n=$((n + 1))
    case "$(verdict "$n")" in
        ours)
            failed=1
            cat "$logs/$n.log"
            ;;
        foreign)
            echo "note: $file: clang-tidy met errors outside the program's sources (not counted):"
            sed -n 's/^foreign /  /p' "$logs/$n.diag" | head -n 3
            ;;
        unexplained)
            failed=1
            echo "clang-tidy failed on $file without a diagnostic:"
            tail -n 20 "$logs/$n.log"
            ;;
    esac
done <"$logs/files"
[ "$failed" -eq 0 ] || { echo "clang-tidy: findings in the program's sources (logs in $logs)" >&2; exit 1; }
echo "clang-tidy: no findings in $(wc -l <"$logs/files") files"
