#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Vellumdex developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Exports a list with the command-line tool through the shipped templates
# and loads the page in headless Chromium: the browser must read the code
# page and find every expected cell, with a file name's markup kept as text.
# Usage: html_list_in_browser.sh PATH-TO-vellumdex-cli
# Exit 77 (skipped) only when chromium is not installed.
set -eu

cli=$1
if ! command -v chromium >/dev/null 2>&1; then
    echo "chromium is not installed; ./test.sh installs it"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/profile"

# \351 is "é" in Windows-1252. "??????.mp3" is a name the code page could
# not hold, whose original the companion file keeps: the page shows it.
printf '%s\r\n' '/vdx11/' '<CD2>' ':\x\c.MP3/512000' '<CD1>' ':\music\b.mp3/3500000' \
    ':\music\a & <b>.mp3/2048000' ':\Caf\351.mp3/128000' ':\a.txt/100' ':\music\??????.mp3/1024000' \
    '</end of file/>' \
    | sed 's/\\351/\xe9/' > "$work/c.bup"
cat > "$work/c.bup.info" <<'JSON'
{"format": "Vellumdex mirror records", "version": 1, "mirrors": {
  "CD1": {"originalNames": [[":\\music\\??????.mp3", 0, "music/Привет.mp3"]]}}}
JSON

"$cli" export "$work/c.bup" "$work/list" --filter '*.mp3' >/dev/null

if ! chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
        --disable-background-networking --disable-component-update --disable-sync \
        --user-data-dir="$work/profile" --dump-dom "file://$work/list.htm" \
        >"$work/dom.html" 2>"$work/chromium.log"; then
    echo "chromium failed:"
    cat "$work/chromium.log"
    exit 1
fi

# One row per line, without the line breaks the export puts around values.
tr -d '\r\n' <"$work/dom.html" | sed 's/<tr>/\n<tr>/g; s/<\/tbody>/\n/' >"$work/rows"

status=0
expect() {
    if ! grep -qxF "$1" "$work/rows"; then
        echo "missing: $1"
        status=1
    fi
}
cell() {
    printf '<tr><td class="file">%s</td><td class="drive">%s</td><td class="size">%s</td></tr>' "$1" "$2" "$3"
}
expect "$(cell '<b>File:</b>' '<b>Drive:</b>' '<b>Size:</b>')"
expect "$(cell 'c.MP3' 'CD2' '0.5Mb')"
expect "$(cell 'b.mp3' 'CD1' '3.42Mb')"
expect "$(cell 'a &amp; &lt;b&gt;.mp3' 'CD1' '2Mb')"
expect "$(cell 'Café.mp3' 'CD1' '0.12Mb')"
expect "$(cell 'Привет.mp3' 'CD1' '1Mb')"

rows=$(grep -c '^<tr>' "$work/rows" || true)
if [ "$rows" -ne 6 ]; then
    echo "expected 6 rows, found $rows"
    status=1
fi
if ! grep -qF '<title>File list</title>' "$work/dom.html"; then
    echo "missing: the page title"
    status=1
fi
if [ "$status" -ne 0 ]; then
    echo "--- page as the browser read it:"
    cat "$work/rows"
fi
exit "$status"
