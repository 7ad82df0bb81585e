#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The catalogue file type in a private MIME database, asked through gio as a
# file manager would: a catalogue is known by its first line under any name;
# a DVD's VIDEO_TS.BUP, which shares the extension, is not claimed.
# Usage: check_mime.sh vellumdex.xml VELLUMDEX_CLI
set -euo pipefail
xml="$1"
cli="$2"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$stage/data/mime/packages" "$stage/files" "$stage/state"
cp "$xml" "$stage/data/mime/packages/"
update-mime-database "$stage/data/mime" >/dev/null 2>&1
export XDG_DATA_HOME="$stage/data" XDG_DATA_DIRS=/usr/share XDG_STATE_HOME="$stage/state"

XDG_STATE_HOME="$stage/state" "$cli" new "$stage/files/disks.bup" >/dev/null
cp "$stage/files/disks.bup" "$stage/files/DISKS.BUP"
cp "$stage/files/disks.bup" "$stage/files/catalogue-without-extension"
# The first bytes of a DVD's video manager backup.
printf 'DVDVIDEO-VMG\0\0\x0b\xff\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0' >"$stage/files/VIDEO_TS.BUP"

type_of() { gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'; }
catalogue=application/x-vellumdex-catalogue
for name in disks.bup DISKS.BUP catalogue-without-extension; do
    [ "$(type_of "$stage/files/$name")" = "$catalogue" ] \
        || fail "$name is typed $(type_of "$stage/files/$name")"
done
[ "$(type_of "$stage/files/VIDEO_TS.BUP")" != "$catalogue" ] || fail "VIDEO_TS.BUP is claimed as a catalogue"
echo "catalogues typed by their first line; VIDEO_TS.BUP is $(type_of "$stage/files/VIDEO_TS.BUP")"
