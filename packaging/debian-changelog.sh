#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Turns CHANGELOG.md into the Debian changelog of the package, gzipped as
# Debian wants it (-9n: no name or time stamp, so the bytes repeat).
# A "## VERSION (..., YYYY-MM-DD)" heading starts an entry, "### Topic" a
# group, "- " an item; other lines of an item continue it.
# Usage: debian-changelog.sh CHANGELOG.md PACKAGE MAINTAINER OUTPUT.gz
set -eu
in="$1"
package="$2"
maintainer="$3"
out="$4"

awk -v package="$package" -v maintainer="$maintainer" '
function close_entry() {
    if (version == "") return
    cmd = "LC_ALL=C date -u -R -d " date
    cmd | getline stamp
    close(cmd)
    printf "\n -- %s  %s\n", maintainer, stamp
    version = ""
}
/^## / {
    close_entry()
    version = $2
    date = $0
    sub(/.*, */, "", date)
    sub(/\).*/, "", date)
    printf "%s%s (%s) unstable; urgency=medium\n", (started ? "\n" : ""), package, version
    started = 1
    next
}
version == "" { next }
/^### / { sub(/^### /, ""); printf "\n  [ %s ]\n", $0; next }
/^- / { sub(/^- /, ""); printf "  * %s\n", $0; next }
/^  [^ ]/ { sub(/^  /, ""); printf "    %s\n", $0; next }
END { close_entry() }
' "$in" | gzip -9n >"$out"
