#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vellumdex developers
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/run-clang-tidy.sh with a scripted clang-tidy: a finding in src/
# fails the run, an error inside a system header does not, and a file
# that fails once for no reason of ours is judged by its second try.
# Usage: check_clang_tidy_verdict.sh SOURCE_DIR
set -euo pipefail
root="$(cd "$1" && pwd)"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The scripted clang-tidy: what it says depends on the file's name; a
# "first-" file says something else on its second run.
cat >"$stage/clang-tidy" <<'TIDY'
#!/usr/bin/env bash
file="${!#}"
name="$(basename "$file" .cpp)"
seen="$FAKE_STATE/$name.seen"
if [ "${name#first-}" != "$name" ]; then
    if [ -e "$seen" ]; then name="${name#first-}"; else : >"$seen"; name=system-header; fi
fi
case "$name" in
    clean) exit 0 ;;
    system-header)
        echo "/usr/include/c++/12/bits/stl_algo.h:61:31: error: excess elements in scalar initializer [clang-diagnostic-error]"
        echo "Error while processing $file."
        exit 1 ;;
    finding)
        echo "$file:3:7: error: the parameter 'x' is copied for each invocation [performance-unnecessary-value-param,-warnings-as-errors]"
        exit 1 ;;
    header-finding)
        echo "$(dirname "$file")/../src/Header.h:9:1: warning: annotate this function with 'override' [modernize-use-override]"
        exit 1 ;;
    crash) exit 139 ;;
esac
TIDY
chmod +x "$stage/clang-tidy"

# case: expected exit status, then the files of src/ in the compile database
cases=(
    "0 clean"
    "0 clean system-header"
    "1 clean finding"
    "1 header-finding"
    "1 system-header finding"
    "1 first-finding"
    "0 first-clean"
    "1 crash"
)
for entry in "${cases[@]}"; do
    read -r expected files <<<"$entry"
    build="$stage/build"
    rm -rf "$build" "$stage/state"
    mkdir -p "$build" "$stage/state"
    {
        echo "["
        sep=""
        for f in $files; do
            printf '%s{"directory": "%s", "file": "%s/src/tidy-case/%s.cpp", "command": "c++ -c x.cpp"}\n' \
                "$sep" "$build" "$root" "$f"
            sep=","
        done
        echo "]"
    } >"$build/compile_commands.json"
    status=0
    CLANG_TIDY="$stage/clang-tidy" FAKE_STATE="$stage/state" \
        bash "$root/scripts/run-clang-tidy.sh" "$build" >"$stage/out" 2>&1 || status=$?
    [ "$status" -eq "$expected" ] || { cat "$stage/out"; fail "$files: exit $status, expected $expected"; }
done
echo "clang-tidy verdicts ok"
