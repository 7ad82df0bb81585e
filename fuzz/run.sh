#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vellumdex developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang in build-fuzz/ and runs each for
# SECONDS (default 60): fuzz/run.sh [SECONDS [TARGET...]].
# Each target starts from its seeds and from the inputs that once found a
# fault, and keeps what it learns in build-fuzz/corpus/TARGET. An input that
# crashes, hangs or eats memory is saved in build-fuzz/findings/TARGET/ and
# the script fails; copy it to fuzz/regressions/TARGET/ once it is fixed.
# FUZZ_JOBS=2 runs two targets at a time.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
all_targets=(match_pattern line_reader language_file open_catalogue mirror_tree
             search_catalogue html_export catalogue_info mirror_removal legacy_converter)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")
jobs="${FUZZ_JOBS:-1}"

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DVELLUMDEX_BUILD_TESTS=OFF -DVELLUMDEX_BUILD_FUZZ=ON -DVELLUMDEX_WERROR=ON >/dev/null
cmake --build build-fuzz --target vellumdex_fuzz

run_target() {
    local target="$1"
    local corpus="build-fuzz/corpus/$target" findings="build-fuzz/findings/$target"
    mkdir -p "$corpus" "$findings" build-fuzz/logs
    local inputs=("$corpus")
    for dir in "fuzz/seeds/$target" "fuzz/regressions/$target"; do
        [ -d "$dir" ] && inputs+=("$dir")
    done
    # A single input may take 10 s and 512 MB at most: more is a finding.
    if "build-fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -malloc_limit_mb=512 -print_final_stats=1 \
        -artifact_prefix="$findings/" "${inputs[@]}" >"build-fuzz/logs/$target.log" 2>&1; then
        local runs cov
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "build-fuzz/logs/$target.log")
        cov=$(grep -o 'cov: [0-9]*' "build-fuzz/logs/$target.log" | tail -1)
        echo "fuzz $target: ${runs:-?} runs in ${seconds}s, ${cov:-cov: ?}, no finding"
    else
        echo "fuzz $target: FINDING, see build-fuzz/logs/$target.log and $findings/" >&2
        tail -40 "build-fuzz/logs/$target.log" >&2
        return 1
    fi
}

export -f run_target
export seconds
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_target "$@"' _ {}
