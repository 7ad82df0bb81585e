# SPDX-FileCopyrightText: 2026 The Vellumdex developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs the Debian packages a build needs when any is missing.
# Usage: source scripts/packages.sh; ensure_packages pkg...
ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" \
            || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# What building and running the program needs (debian/control's
# Build-Depends are among them); ICU makes the sort keys of the sorted list;
# SQLite holds the store beside each catalogue and xxHash its sections' digests;
# qt6-translations-l10n gives Qt's own buttons and file dialogs the chosen
# language; rsvg-convert draws the icons and scdoc the manual pages; git
# dates the manual pages by the last commit.
VELLUMDEX_BUILD_PACKAGES=(g++ cmake ninja-build qt6-base-dev libgl-dev libicu-dev libsqlite3-dev libxxhash-dev
                          fonts-dejavu-core xdg-utils
                          qt6-translations-l10n librsvg2-bin scdoc git)
# What scripts/build-debs.sh needs on top to make Debian's packages
# (dpkg-buildpackage asks for build-essential whatever Build-Depends say).
VELLUMDEX_DEB_PACKAGES=(build-essential debhelper dpkg-dev file)
# What scripts/check-fresh-debian.sh needs to make a fresh Debian 12 system.
VELLUMDEX_FRESH_CHECK_PACKAGES=(mmdebstrap)
# What bench/run.sh needs on top (the benchmarks build only when it asks).
VELLUMDEX_BENCH_PACKAGES=(libbenchmark-dev hyperfine time python3 locales)

# Generates the C library's locales named (such as sv_SE.UTF-8) that are
# missing; sort and grep collate only in a generated one.
# Usage: ensure_locales sv_SE.UTF-8...
ensure_locales() {
    local missing=()
    local name
    for name in "$@"; do
        locale -a 2>/dev/null | grep -qix "$(echo "$name" | sed 's/UTF-8/utf8/')" || missing+=("$name")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Generating locales: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    for name in "${missing[@]}"; do
        $sudo sed -i "s/^# *\(${name} UTF-8\)/\1/" /etc/locale.gen
    done
    $sudo locale-gen >/dev/null
}
# What the tests need on top.
# chromium: a test loads an exported HTML list in the real browser; clang and
# its runtime build the fuzz targets; the packaging tests check the .deb with
# lintian after building them as scripts/build-debs.sh does, and run the
# autopkgtest's script (jq) on them; the metainfo is checked with
# appstreamcli and file types with gio.
VELLUMDEX_TEST_PACKAGES=(googletest libgtest-dev libgmock-dev xvfb xauth chromium desktop-file-utils shared-mime-info
                         clang libclang-rt-14-dev clang-tidy lintian appstream libglib2.0-bin jq
                         "${VELLUMDEX_DEB_PACKAGES[@]}")
