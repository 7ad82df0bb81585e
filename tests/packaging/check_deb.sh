#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Packages the build with CPack into a scratch folder and has lintian check
# the .deb: no error and no warning.
# Usage: check_deb.sh BUILD_DIR LINTIAN
set -euo pipefail
build="$1"
lintian="$2"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT

cpack -G DEB -B "$stage" --config "$build/CPackConfig.cmake" >"$stage/cpack.log" 2>&1 \
    || { cat "$stage/cpack.log" >&2; exit 1; }
deb="$(ls "$stage"/vellumdex_*.deb)"
status=0
"$lintian" --fail-on error,warning --tag-display-limit 0 "$deb" >"$stage/lintian.log" 2>&1 || status=$?
cat "$stage/lintian.log"
[ "$status" -eq 0 ] || { echo "FAIL: lintian found errors or warnings (exit $status)" >&2; exit 1; }
echo "lintian: no errors or warnings in $(basename "$deb")"
