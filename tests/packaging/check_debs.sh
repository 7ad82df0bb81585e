#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vellumdex developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Debian's packages from the source tree as scripts/build-debs.sh
# does and checks them: lintian (pedantic) finds no error and no warning,
# the terminal tool's package needs no graphical library, the data package
# is architecture-independent, and the autopkgtest's script passes on the
# terminal tool unpacked from its package.
# Usage: check_debs.sh SOURCE_DIR LINTIAN
set -euo pipefail
src="$(cd "$1" && pwd)"
lintian="$2"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$src/scripts/build-debs.sh" "$stage/debs" >"$stage/build.log" 2>&1 ||
    { tail -n 40 "$stage/build.log" >&2; fail "the packages did not build"; }
debs="$stage/debs"
version="$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)"
arch="$(dpkg --print-architecture)"
gui="$debs/vellumdex_${version}_${arch}.deb"
cli="$debs/vellumdex-cli_${version}_${arch}.deb"
data="$debs/vellumdex-data_${version}_all.deb"
for deb in "$gui" "$cli" "$data"; do
    [ -f "$deb" ] || fail "$(basename "$deb") was not built"
done

status=0
"$lintian" --pedantic --info --fail-on error,warning --tag-display-limit 0 "$debs"/*.changes \
    >"$stage/lintian.log" 2>&1 || status=$?
grep -v '^running with root privileges' "$stage/lintian.log" || true
[ "$status" -eq 0 ] || fail "lintian found errors or warnings (exit $status)"

# What goes where.
for name in gui cli data; do
    dpkg-deb --fsys-tarfile "${!name}" | tar -t >"$stage/$name.files"
done
grep -qx './usr/bin/vellumdex' "$stage/gui.files" || fail "vellumdex has no window program"
grep -qx './usr/bin/vellumdex-cli' "$stage/cli.files" || fail "vellumdex-cli has no terminal tool"
grep -qx './usr/share/vellumdex/help.txt' "$stage/data.files" || fail "vellumdex-data has no help text"
if grep -q '^\./usr/share/vellumdex/' "$stage/gui.files" "$stage/cli.files"; then
    fail "a program package carries the shared data"
fi
[ "$(dpkg-deb -f "$data" Architecture)" = all ] || fail "vellumdex-data is not Architecture: all"
depends="$(dpkg-deb -f "$cli" Depends)"
if grep -Eq 'libqt6(gui|widgets|dbus|opengl)|libx11|libxcb|libgl' <<<"$depends"; then
    fail "vellumdex-cli depends on a graphical library: $depends"
fi
grep -q 'vellumdex-data (= '"$version"')' <<<"$depends" || fail "vellumdex-cli does not depend on its data: $depends"
dpkg-deb -f "$gui" Recommends | grep -q qt6-translations-l10n || fail "Qt's translations are not recommended"
if dpkg-deb -f "$gui" Depends | grep -q qt6-translations-l10n; then
    fail "Qt's translations are a hard dependency"
fi

# The installed test, on the terminal tool and its data unpacked together.
root="$stage/root"
dpkg-deb -x "$cli" "$root"
dpkg-deb -x "$data" "$root"
mkdir "$stage/autopkgtest"
PATH="$root/usr/bin:$PATH" AUTOPKGTEST_TMP="$stage/autopkgtest" sh "$src/debian/tests/cli-scan-search" \
    >"$stage/autopkgtest.log" 2>&1 || { cat "$stage/autopkgtest.log" >&2; fail "the autopkgtest failed"; }
echo "Debian packages ok: $(cd "$debs" && ls ./*.deb | tr '\n' ' ')"
