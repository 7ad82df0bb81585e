#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The window program answers --help and --version with no display at all
# (no X, no Wayland, no offscreen platform chosen), and refuses an unknown
# option with one line.
# Usage: check_start_options.sh VELLUMDEX
set -uo pipefail
program="$1"
fail() { echo "FAIL: $*" >&2; exit 1; }
bare() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$@"; }

out="$(bare --help 2>&1)"; status=$?
[ "$status" -eq 0 ] || fail "--help exited with $status: $out"
case "$out" in "Usage: vellumdex"*) ;; *) fail "--help printed: $out" ;; esac

out="$(bare --version 2>&1)"; status=$?
[ "$status" -eq 0 ] || fail "--version exited with $status: $out"
grep -q '^vellumdex [0-9]' <<<"$out" || fail "--version has no version: $out"
grep -q '^Copyright' <<<"$out" || fail "--version has no copyright line: $out"
grep -q 'GPL-3.0-or-later' <<<"$out" || fail "--version has no licence line: $out"

err="$(bare --no-such-option 2>&1 >/dev/null)"; status=$?
[ "$status" -eq 2 ] || fail "an unknown option exited with $status"
[ "$(wc -l <<<"$err")" -eq 1 ] || fail "an unknown option printed more than one line: $err"
case "$err" in "vellumdex: "*) ;; *) fail "the refusal does not name the program: $err" ;; esac
echo "options answered without a display"
