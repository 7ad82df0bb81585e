#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vellumdex developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a temporary DESTDIR and checks the layout: the
# programs in PREFIX/bin, their data in PREFIX/share/vellumdex where they
# find it, and the files desktops, manual readers and shells look for.
# Usage: check_install.sh BUILD_DIR
set -euo pipefail
build="$1"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
prefix=/usr
root="$stage$prefix"
export XDG_STATE_HOME="$stage/state"

fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" >/dev/null

for program in vellumdex vellumdex-cli; do
    [ -x "$root/bin/$program" ] && [ ! -L "$root/bin/$program" ] || fail "bin/$program is not the program"
done
for file in help.txt language/English.lng language/Svenska.lng language/alllngs.dat \
            Listdata/listbase.dat Listdata/put.dat; do
    [ -f "$root/share/vellumdex/$file" ] || fail "share/vellumdex/$file is missing"
done
if find "$root/share/vellumdex" -name CMakeLists.txt | grep -q .; then
    fail "build files were installed"
fi
[ ! -e "$root/lib/vellumdex" ] || fail "lib/vellumdex is still installed"
for file in share/applications/io.github.vellumdex.Vellumdex.desktop \
            share/metainfo/io.github.vellumdex.Vellumdex.metainfo.xml \
            share/icons/hicolor/scalable/apps/vellumdex.svg share/mime/packages/vellumdex.xml \
            share/bash-completion/completions/vellumdex-cli \
            share/man/man1/vellumdex.1.gz share/man/man1/vellumdex-cli.1.gz \
            share/doc/vellumdex/copyright share/doc/vellumdex/CHANGELOG.md; do
    [ -f "$root/$file" ] || fail "$file is missing"
done
for size in 16 22 24 32 48 64 128 256; do
    icon="$root/share/icons/hicolor/${size}x${size}/apps/vellumdex.png"
    [ -f "$icon" ] || fail "the ${size}x${size} icon is missing"
    file "$icon" | grep -q "PNG image data, $size x $size" || fail "$(file "$icon")"
done
zcat "$root/share/man/man1/vellumdex-cli.1.gz" | grep -q '^\.TH "vellumdex-cli" "1"' \
    || fail "the manual page of vellumdex-cli is no manual page"

# The installed tool finds its data in share/vellumdex: the list templates.
"$root/bin/vellumdex-cli" --version >/dev/null || fail "vellumdex-cli --version failed"
"$root/bin/vellumdex-cli" new "$stage/c.bup" >/dev/null
out="$("$root/bin/vellumdex-cli" export "$stage/c.bup" "$stage/list.htm" --filter '*' 2>&1)" \
    || fail "export with the installed templates: $out"
[ -f "$stage/list.htm" ] || fail "export wrote no page"

desktop-file-validate "$root/share/applications/io.github.vellumdex.Vellumdex.desktop" || fail "desktop entry"
mime="$stage/mime"
mkdir -p "$mime/packages"
cp "$root/share/mime/packages/vellumdex.xml" "$mime/packages/"
update-mime-database "$mime" 2>/dev/null
[ -f "$mime/application/x-vellumdex-catalogue.xml" ] || fail "the MIME type does not register"
grep -q '\*\.bup' "$mime/globs2" || fail "the MIME type has no *.bup glob"
echo "install layout ok"
