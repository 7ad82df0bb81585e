#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vellumdex developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Debian's packages of Vellumdex (vellumdex, vellumdex-cli,
# vellumdex-data, their debug symbols) and the source package from this
# source tree with dpkg-buildpackage, into OUTDIR (default build-deb/). With --install, installs them with apt as
# well (through sudo when not run as root).
# Two builds of one commit give identical packages: SOURCE_DATE_EPOCH is the
# time of the last commit, and the build runs in the same place each time.
# Usage: scripts/build-debs.sh [--install] [OUTDIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
install=0
if [ "${1:-}" = "--install" ]; then
    install=1
    shift
fi
out="$(mkdir -p "${1:-$root/build-deb}" && cd "${1:-$root/build-deb}" && pwd)"

source "$root/scripts/packages.sh"
ensure_packages "${VELLUMDEX_BUILD_PACKAGES[@]}" "${VELLUMDEX_DEB_PACKAGES[@]}"

version="$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)"
upstream="${version%-*}"
if git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
    SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct)"
else
    SOURCE_DATE_EPOCH="$(dpkg-parsechangelog -l "$root/debian/changelog" -S Timestamp)"
fi
export SOURCE_DATE_EPOCH

# A clean copy of the sources: what git tracks and what it would add, none
# of the build folders (a file deleted but not yet committed is left out).
work="$out/.work"
src="$work/vellumdex-$upstream"
rm -rf "$work"
mkdir -p "$src"
if git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
    (cd "$root" && git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' file; do [ -e "$file" ] || [ -L "$file" ] && printf '%s\0' "$file"; done |
        tar --null --files-from=- -cf -) | tar -xf - -C "$src"
else
    tar -C "$root" --exclude='./build*' --exclude='./bench/data' -cf - . | tar -xf - -C "$src"
fi

# The upstream tarball for the source package: the same files, in name order,
# owned by root and dated by the last commit, so it repeats byte for byte.
tar -C "$work" --sort=name --mtime="@$SOURCE_DATE_EPOCH" --clamp-mtime --owner=0 --group=0 --numeric-owner \
    --exclude="vellumdex-$upstream/debian" -cf - "vellumdex-$upstream" | xz -6 >"$work/vellumdex_$upstream.orig.tar.xz"

(cd "$src" && dpkg-buildpackage -us -uc >"$work/build.log" 2>&1) ||
    { tail -n 60 "$work/build.log" >&2; echo "dpkg-buildpackage failed: $work/build.log" >&2; exit 1; }

arch="$(dpkg --print-architecture)"
rm -f "$out"/*.deb "$out"/*.changes "$out"/*.buildinfo "$out"/*.dsc "$out"/*.tar.xz
mv "$work"/*.deb "$work"/*.changes "$work"/*.buildinfo "$work"/*.dsc "$work"/*.tar.xz "$out"/
rm -rf "$work"
echo "Packages of vellumdex $version in $out:"
(cd "$out" && ls -1 ./*.deb)

if [ "$install" -eq 1 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y \
        "$out/vellumdex_${version}_${arch}.deb" "$out/vellumdex-cli_${version}_${arch}.deb" \
        "$out/vellumdex-data_${version}_all.deb"
fi
