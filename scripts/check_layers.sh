#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vellumdex developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when the dependencies stop running one way:
# - a file below app/ includes an app/ header;
# - a file of the core library or of the command-line tool (and the header
#   beside it) includes a QtGui or QtWidgets header.
# Usage: check_layers.sh SRC_DIR CORE_SOURCES_FILE QT_INCLUDE_DIR...
set -uo pipefail
src="$1"
core_list="$2"
shift 2
qt_dirs=("$@")
failed=0

while IFS= read -r hit; do
    echo "layers: $hit: only app/ may include an app/ header" >&2
    failed=1
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"app/' "$src" --include='*.h' --include='*.cpp' |
         grep -v "^$src/app/")

is_gui_header() {
    local name="$1" dir
    case "$name" in QtGui/*|QtWidgets/*) return 0 ;; esac
    for dir in "${qt_dirs[@]}"; do
        [ -e "$dir/$name" ] && return 0
    done
    return 1
}

check_file() {
    local file="$1" line name
    while IFS= read -r line; do
        name="${line#*<}"
        name="${name%%>*}"
        if is_gui_header "$name"; then
            echo "layers: $file: <$name> is a QtGui or QtWidgets header, and this file belongs to the core" >&2
            failed=1
        fi
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$file")
}

while IFS= read -r source; do
    [ -n "$source" ] || continue
    check_file "$source"
    header="${source%.cpp}.h"
    [ -f "$header" ] && check_file "$header"
done < <(tr ';' '\n' < "$core_list")

exit $failed
