#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vellumdex developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Vellumdex with its tests and runs every test through ctest (a
# quick loop can leave the slow ones out: ctest -LE 'faults|packaging'); then
# the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer,
# and a short run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
ensure_packages "${VELLUMDEX_BUILD_PACKAGES[@]}" "${VELLUMDEX_TEST_PACKAGES[@]}"

export QT_QPA_PLATFORM=offscreen
XDG_RUNTIME_DIR="$(mktemp -d)"
chmod 700 "$XDG_RUNTIME_DIR"
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLUMDEX_WERROR=ON \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
cmake --build build-test
# The checks of .clang-tidy over the program's own sources; any finding in
# them fails, an error clang meets inside a system header does not.
scripts/run-clang-tidy.sh build-test
ctest --test-dir build-test --output-on-failure -j "$(nproc)"

# Any sanitizer report aborts the test that made it, and so fails the run.
# The Debian packages are built from the sources, not from this build: the
# first run has checked them.
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELLUMDEX_SANITIZE=ON -DVELLUMDEX_WERROR=ON >/dev/null
cmake --build build-sanitize
ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:strict_init_order=1:detect_stack_use_after_return=1" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    ctest --test-dir build-sanitize --output-on-failure -j "$(nproc)" -E '^packaging\.DebianPackages$'

fuzz/run.sh 10
