#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vellumdex developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the README on truly fresh Debian 12 (bookworm) systems made with
# mmdebstrap, nothing installed but apt: a clean clone of what is committed
# is copied in and
#  1. in one system, ./run.sh builds and, with no display, says how to use
#     the terminal tool; ./test.sh passes; scripts/build-debs.sh builds the
#     Debian packages twice, in two places, bit for bit alike; lintian
#     (pedantic) finds no error and no warning;
#  2. in a second system, the packages install with apt, the terminal tool
#     alone brings no graphical library, vellumdex-cli --version and
#     vellumdex --help answer without a display, apt purge leaves nothing
#     behind, and the autopkgtest passes (autopkgtest's null runner).
# Not part of CI (it takes most of an hour and Debian's mirror); run it when
# packages or build files change. Logs and packages stay in WORKDIR.
# VELLUMDEX_FRESH_DEBS=FOLDER skips the first system and checks the
# packages in FOLDER in the second.
# Usage (as root): scripts/check-fresh-debian.sh [WORKDIR]
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }

# Inside the first system, in /src.
inside_build() {
    cd /src
    unset DISPLAY WAYLAND_DISPLAY
    echo "== ./run.sh"
    local status=0
    ./run.sh >/results/run.log 2>&1 || status=$?
    cat /results/run.log
    grep -q 'The same operations work from a terminal' /results/run.log ||
        fail "./run.sh (exit $status) did not say how to use the terminal tool"
    build-release/bin/vellumdex-cli --version | head -n 1

    echo "== ./test.sh"
    ./test.sh >/results/test.log 2>&1 || { tail -n 80 /results/test.log; fail "./test.sh failed"; }
    grep -E 'tests passed|clang-tidy:' /results/test.log

    echo "== Debian packages, built twice"
    scripts/build-debs.sh /results/debs-1 >/results/debs-1.log 2>&1 ||
        { tail -n 40 /results/debs-1.log; fail "the first package build failed"; }
    scripts/build-debs.sh /results/debs-2 >/results/debs-2.log 2>&1 ||
        { tail -n 40 /results/debs-2.log; fail "the second package build failed"; }
    local file
    for file in /results/debs-1/*.deb /results/debs-1/*.dsc /results/debs-1/*.tar.xz; do
        cmp "$file" "/results/debs-2/$(basename "$file")" || fail "$(basename "$file") differs between two builds"
        sha256sum "$file"
    done
    echo "== lintian"
    lintian --pedantic --info --fail-on error,warning --tag-display-limit 0 /results/debs-1/*.changes ||
        fail "lintian found errors or warnings"
    echo "build system: ok"
}

# What the files of the system are, but for apt's and dpkg's own records,
# caches, logs and this check's files.
snapshot() {
    find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /run -o -path /tmp \
        -o -path /var/cache -o -path /var/lib/apt -o -path /var/lib/dpkg -o -path /var/log \
        -o -path /src -o -path /debs -o -path /root \) -prune -o -print | sort
}

# Inside the second system: the packages in /debs, the sources in /src.
inside_install() {
    unset DISPLAY WAYLAND_DISPLAY
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    snapshot >/tmp/before
    local packages_before
    packages_before="$(dpkg-query -W -f='${db:Status-Abbrev}\n' | grep -c '^ii')"

    echo "== the terminal tool alone"
    apt-get install -y -qq /debs/vellumdex-cli_*.deb /debs/vellumdex-data_*.deb >/dev/null
    local packages_cli
    packages_cli="$(dpkg-query -W -f='${db:Status-Abbrev}\n' | grep -c '^ii')"
    echo "vellumdex-cli and vellumdex-data brought $((packages_cli - packages_before)) packages"
    local lib
    for lib in libqt6gui6 libqt6widgets6 libx11-6 libxcb1 libgl1; do
        if dpkg-query -W -f='${db:Status-Abbrev}' "$lib" 2>/dev/null | grep -q '^ii'; then
            fail "the terminal tool's package brought $lib"
        fi
    done
    vellumdex-cli --version

    echo "== the window program"
    apt-get install -y -qq /debs/vellumdex_*.deb >/dev/null
    echo "all three brought $(($(dpkg-query -W -f='${db:Status-Abbrev}\n' | grep -c '^ii') - packages_before)) packages"
    vellumdex --version
    vellumdex --help >/dev/null || fail "vellumdex --help failed without a display"

    echo "== apt purge"
    apt-get purge -y -qq vellumdex vellumdex-cli vellumdex-data >/dev/null
    apt-get autoremove --purge -y -qq >/dev/null
    snapshot >/tmp/after
    if ! diff /tmp/before /tmp/after; then
        fail "purging the packages left the files above changed"
    fi
    echo "nothing left behind"

    echo "== autopkgtest"
    apt-get install -y -qq --no-install-recommends autopkgtest >/dev/null
    autopkgtest /debs/vellumdex-cli_*.deb /debs/vellumdex-data_*.deb /src/ -- null ||
        fail "the autopkgtest failed"
    echo "install system: ok"
}

case "${1:-}" in
    --inside-build) inside_build; exit 0 ;;
    --inside-install) inside_install; exit 0 ;;
esac

# mmdebstrap's root mode, and a mount namespace for each system.
[ "$(id -u)" -eq 0 ] || fail "run it as root: it makes whole systems with mmdebstrap"
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/packages.sh"
ensure_packages "${VELLUMDEX_FRESH_CHECK_PACKAGES[@]}"

work="${1:-$(mktemp -d /var/tmp/vellumdex-fresh.XXXXXX)}"
mkdir -p "$work"
work="$(cd "$work" && pwd)"
rm -rf "$work/src" "$work/build-root" "$work/install-root" "$work/results"
git clone -q --no-hardlinks "$root" "$work/src"
[ -z "$(git -C "$root" status --porcelain)" ] ||
    echo "note: uncommitted changes are not part of the check; it takes $(git -C "$root" log -1 --format=%h)"
mirrors=("deb http://deb.debian.org/debian bookworm main"
         "deb http://deb.debian.org/debian bookworm-updates main"
         "deb http://deb.debian.org/debian-security bookworm-security main")
mkdir -p "$work/results"
echo "Checking $(git -C "$work/src" log -1 --format='%h %s') in $work"

debs="${VELLUMDEX_FRESH_DEBS:-}"
if [ -z "$debs" ]; then
    echo "== making the build system"
    # The hooks' output goes to the log as it comes: follow it with tail -f.
    # The system's root is made a mount point of its own (in a mount
    # namespace of the check's), as the root of a real machine is: the drive
    # list and the scan's volume facts look for it.
    mmdebstrap --quiet --variant=apt --include=ca-certificates,git bookworm "$work/build-root" "${mirrors[@]}" \
        --customize-hook="copy-in $work/src /" \
        --customize-hook='mkdir -p "$1/results"' \
        --customize-hook="unshare --mount --propagation private sh -c 'mount --rbind \"\$1\" \"\$1\" && exec chroot \"\$1\" bash /src/scripts/check-fresh-debian.sh --inside-build' sh \"\$1\" >'$work/results/build.log' 2>&1" \
        --customize-hook="cp -r \"\$1/results/.\" '$work/results/'" ||
        { tail -n 60 "$work/results/build.log"; fail "the build system's check failed (logs in $work/results)"; }
    cat "$work/results/build.log"
    debs="$work/results/debs-1"
fi

echo "== making the install system"
mmdebstrap --quiet --variant=apt bookworm "$work/install-root" "${mirrors[@]}" \
    --customize-hook="copy-in $work/src /" \
    --customize-hook="mkdir -p \"\$1/debs\" && cp '$debs'/*.deb \"\$1/debs/\"" \
    --customize-hook="chroot \"\$1\" bash /src/scripts/check-fresh-debian.sh --inside-install >'$work/results/install.log' 2>&1" ||
    { tail -n 60 "$work/results/install.log"; fail "the install system's check failed (logs in $work/results)"; }
cat "$work/results/install.log"
echo "fresh Debian 12: ok (logs and packages in $work/results)"
