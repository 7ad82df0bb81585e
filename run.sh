#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vellumdex developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Vellumdex (Release) and starts it, with an optional catalogue to open.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
ensure_packages "${VELLUMDEX_BUILD_PACKAGES[@]}"

cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELLUMDEX_BUILD_TESTS=OFF >/dev/null
cmake --build build-release

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    cli="$PWD/build-release/bin/vellumdex-cli"
    cat >&2 <<MSG
Vellumdex is built, but its window needs a display and there is none here
(neither DISPLAY nor WAYLAND_DISPLAY is set).

The same operations work from a terminal:
  $cli new CATALOGUE.bup        create an empty catalogue
  $cli mirrors CATALOGUE.bup    list its mirrors
  $cli --help                   every command
MSG
    exit 1
fi
exec build-release/bin/vellumdex "$@"
