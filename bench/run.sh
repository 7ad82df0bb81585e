#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vellumdex developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Times vellumdex-cli side by side with the tools users compare it with and
# writes bench/RESULTS.md: medians of paired, alternating runs, the ratio
# ours/baseline, peak memory, the window figures and the micro-benchmarks.
#   bench/run.sh            everything
#   ROUNDS=3 bench/run.sh   fewer rounds (each round times both sides twice)
#   ROWS="search-count export-sorted" bench/run.sh
#                           only these timing and memory rows, no window or
#                           micro-benchmarks: for checking one change
# Every operation runs in each of LOCALES (default "sv_SE.UTF-8 C.UTF-8"),
# its baseline in the same locale.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
source scripts/packages.sh
ensure_packages "${VELLUMDEX_BUILD_PACKAGES[@]}" "${VELLUMDEX_BENCH_PACKAGES[@]}"
LOCALES=${LOCALES:-sv_SE.UTF-8 C.UTF-8}
# shellcheck disable=SC2086
ensure_locales $LOCALES
ROWS=${ROWS:-}
# wanted NAME: the row is among ROWS, or ROWS is empty.
wanted() {
    [ -z "$ROWS" ] || [[ " $ROWS " == *" $1 "* ]]
}

ROUNDS=${ROUNDS:-6}
BUILD=$ROOT/build-release
DATA=$ROOT/bench/data
WORK=$DATA/work
OUT=$DATA/results
CLI=$BUILD/bin/vellumdex-cli
MAKE_DATA=$BUILD/bin/vellumdex-bench-data

echo "== Building (Release)"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELLUMDEX_BUILD_TESTS=OFF \
    -DVELLUMDEX_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD"

echo "== Data (made once, kept in bench/data)"
mkdir -p "$DATA" "$WORK"
rm -rf "$OUT"
mkdir -p "$OUT"
generator_id=$(sha1sum bench/BenchData.cpp | cut -c1-12)
# make NAME KIND ARGS...: runs the generator unless NAME was made by this
# generator with these arguments.
make_data() {
    local name=$1
    shift
    local stamp="$DATA/.$name.made"
    local want="$generator_id $*"
    if [ -e "$DATA/$name" ] && [ "$(cat "$stamp" 2>/dev/null)" = "$want" ]; then
        return
    fi
    echo "making $name"
    rm -rf "${DATA:?}/$name"
    "$MAKE_DATA" "$1" "$DATA/$name" "${@:2}"
    echo "$want" >"$stamp"
}
make_data cat.bup catalogue --mirrors 50 --entries 2000000
make_data cat4x.bup catalogue --mirrors 50 --entries 8000000
make_data cat2m.bup catalogue --mirrors 2 --entries 2000000
make_data tree200k tree --files 200000
make_data tree2k tree --files 2000 --seed 3
# A tenth of its entries have names the code page lacks, their originals in
# map1m.bup.info.
make_data map1m.bup catalogue --mirrors 20 --entries 1000000 --mapped 10

CAT=$DATA/cat.bup
CAT4=$DATA/cat4x.bup
CAT2=$DATA/cat2m.bup
TREE=$DATA/tree200k
SMALL_TREE=$DATA/tree2k
MAPPED=$DATA/map1m.bup
MIDDLE="Disk 25"  # a mirror in the middle of cat.bup
NEIGHBOUR="Disk 24"  # the one before it
TEMPLATES=$ROOT/bench/templates  # the worked example's list templates
TREE_MIRROR="Disk 01"  # the second of cat2m.bup's two mirrors: the whole file is read

echo "== Warming the cache"
cat "$CAT" "$CAT4" "$CAT2" "$MAPPED" "$MAPPED.info" >/dev/null
find "$TREE" "$SMALL_TREE" -printf '%s\n' >/dev/null
"$CLI" --version >/dev/null

# compare NAME OUTPUT OURS BASELINE [PREPARE]: ROUNDS hyperfine runs of two
# timings each, the order swapped every round, so slow spells of a shared
# machine fall on both sides. OUTPUT is hyperfine's --output: "pipe" where a
# grep baseline would otherwise see /dev/null and stop at its first match.
compare() {
    local row=$1 output=$2 ours=$3 baseline=$4 prepare=${5:-}
    wanted "$row" || return 0
    local name="$row@$LC_ALL"
    echo "-- $name"
    printf '%s\t%s\t%s\n' "$row" "$ours" "$baseline" >>"$OUT/commands.tsv"
    local round
    for round in $(seq 1 "$ROUNDS"); do
        local first=("-n" "ours" "$ours") second=("-n" "baseline" "$baseline")
        if [ $((round % 2)) -eq 0 ]; then
            first=("-n" "baseline" "$baseline")
            second=("-n" "ours" "$ours")
        fi
        local extra=()
        [ -n "$prepare" ] && extra=(--prepare "$prepare")
        hyperfine -N --style none --warmup 1 --runs 2 --output="$output" "${extra[@]}" \
            --export-json "$OUT/$name.$round.json" "${first[@]}" "${second[@]}" >/dev/null
    done
}

echo "== Timing ($ROUNDS rounds per operation)"
: >"$OUT/commands.tsv"
# Baselines as the issues word them; grep reads the Windows-1252 catalogue
# with -a, since in a UTF-8 locale it would call it binary and print nothing.
# The update rescans a 200,000-file mirror held in a copy of cat.bup (the
# tree scanned into it once here, as its newest mirror); the baseline gets
# the same result by removing the mirror and scanning the tree afresh.
cp "$CAT" "$WORK/update-base.bup"
"$CLI" scan "$WORK/update-base.bup" "$TREE" --name Tree >/dev/null
# The mapped catalogue's entries without their original names.
cp "$MAPPED" "$WORK/unmapped.bup"
rm -f "$WORK/unmapped.bup.info"
for locale in $LOCALES; do
    export LC_ALL=$locale
    compare search-count pipe "$CLI search --count $CAT MP3" "env LC_ALL=C grep -a -c -i -F mp3 $CAT"
    compare search-list pipe "$CLI search $CAT MP3" "env LC_ALL=C grep -a -i -F mp3 $CAT"
    compare search-json pipe "$CLI search $CAT MP3 --format json" "env LC_ALL=C grep -a -i -F mp3 $CAT"
    compare search-mapped pipe "$CLI search --count $MAPPED MP3" "$CLI search --count $WORK/unmapped.bup MP3"
    compare search-mapped-list pipe "$CLI search $MAPPED MP3" "$CLI search $WORK/unmapped.bup MP3"
    compare tree-mapped pipe "$CLI tree $MAPPED \"Disk 01\"" "$CLI tree $WORK/unmapped.bup \"Disk 01\""
    compare mirrors null "$CLI mirrors $CAT" "cat $CAT"
    compare stats pipe "$CLI stats $CAT" "env LC_ALL=C grep -a -c -i -F mp3 $CAT"
    compare export pipe "$CLI export $CAT $WORK/list.htm --filter *.mp3 --templates $TEMPLATES" \
        "env LC_ALL=C grep -a -i -F .mp3 $CAT"
    # grep in C, sort -f in the row's locale, as a user would pipe them.
    compare export-sorted pipe \
        "$CLI export $CAT $WORK/sorted.htm --filter *.mp3 --sorted --templates $TEMPLATES" \
        "sh -c 'LC_ALL=C grep -a -i -F .mp3 $CAT | sort -f'"
    compare remove null "$CLI remove $WORK/remove.bup \"$MIDDLE\"" \
        "sh -c 'cp $WORK/remove.bup $WORK/copy.bup && sync $WORK/copy.bup'" \
        "sh -c 'cp $CAT $WORK/remove.bup; rm -f $WORK/copy.bup; sync'"
    compare scan null "$CLI scan $WORK/scan.bup $TREE --name Bench" "find $TREE -printf '%P/%s\\n'" \
        "sh -c '$CLI new $WORK/scan.bup --force >/dev/null; sync'"
    compare update null "$CLI update $WORK/update.bup Tree $TREE" \
        "sh -c '$CLI remove $WORK/update.bup Tree && $CLI scan $WORK/update.bup $TREE --name Tree'" \
        "sh -c 'cp $WORK/update-base.bup $WORK/update.bup; rm -f $WORK/update.bup.info; sync'"
    # Two of cat.bup's 40,000-entry mirrors compared, beside a sort of the file.
    compare diff pipe "$CLI diff $CAT \"$NEIGHBOUR\" \"$MIDDLE\"" "env LC_ALL=C sort $CAT"
    compare diff-by-name pipe "$CLI diff $CAT \"$NEIGHBOUR\" \"$MIDDLE\" --by-name" "env LC_ALL=C sort $CAT"
    compare tree-count pipe "$CLI tree --count $CAT2 \"$TREE_MIRROR\"" "env LC_ALL=C grep -a -c -i -F mp3 $CAT2"
    # The space of a 1,000,000-entry mirror, beside a sort of its catalogue.
    compare du pipe "$CLI du $CAT2 \"$TREE_MIRROR\"" "env LC_ALL=C sort $CAT2"
    compare dupes pipe "$CLI dupes $CAT" "env LC_ALL=C sort $CAT"
    compare dupes-all pipe "$CLI dupes $CAT --min-size 0" "env LC_ALL=C sort $CAT"
done
export LC_ALL=C.UTF-8

echo "== Peak memory"
# memory NAME CATALOGUE-SIZE COMMAND...: the maximum resident set, in KB.
memory() {
    local name=$1 size=$2
    shift 2
    wanted "$(echo "$name" | sed 's/ --/-/; s/ .*//')" || return 0
    /usr/bin/time -o "$OUT/time.tmp" -f '%M' "$@" >/dev/null 2>&1
    local kb
    kb=$(tail -1 "$OUT/time.tmp")
    printf '%s\t%s\t%s\n' "$name" "$size" "$kb" >>"$OUT/memory.tsv"
    echo "$name ($size): $kb KB"
}
: >"$OUT/memory.tsv"
for size in 1x 4x; do
    catalogue=$CAT
    [ "$size" = 4x ] && catalogue=$CAT4
    memory mirrors "$size" "$CLI" mirrors "$catalogue"
    memory "search --count" "$size" "$CLI" search --count "$catalogue" MP3
    memory stats "$size" "$CLI" stats "$catalogue"
    memory diff "$size" "$CLI" diff "$catalogue" "$NEIGHBOUR" "$MIDDLE" --by-name
    memory export "$size" "$CLI" export "$catalogue" "$WORK/list.htm" --filter '*.mp3' --templates "$TEMPLATES"
    cp "$catalogue" "$WORK/remove.bup"
    memory remove "$size" "$CLI" remove "$WORK/remove.bup" "$MIDDLE"
    cp "$catalogue" "$WORK/insert.bup"
    memory "scan (insertion)" "$size" "$CLI" scan "$WORK/insert.bup" "$SMALL_TREE" --name Inserted
done
"$CLI" new "$WORK/scan.bup" --force >/dev/null
memory "scan of 200,000 files" "empty" "$CLI" scan "$WORK/scan.bup" "$TREE" --name Bench
memory "tree --count, 1,000,000 entries" "2-mirror" "$CLI" tree --count "$CAT2" "$TREE_MIRROR"
# The sorted list in the user's collation keeps every row and its key.
LC_ALL=sv_SE.UTF-8 memory "export-sorted (sv_SE.UTF-8)" 1x "$CLI" export "$CAT" "$WORK/sorted.htm" \
    --filter '*.mp3' --sorted --templates "$TEMPLATES"
memory dupes 1x "$CLI" dupes "$CAT"
memory "dupes --min-size 0" 1x "$CLI" dupes "$CAT" --min-size 0
rm -f "$WORK"/*.bup "$WORK"/*.bup.info "$WORK"/*.htm

if [ -z "$ROWS" ]; then
echo "== Window"
XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR \
    "$BUILD/bin/vellumdex-window-bench" "$CAT" "$CAT2" "$TREE_MIRROR" MP3 | tee "$OUT/window.txt"
rm -rf "$XDG_RUNTIME_DIR"

echo "== Micro-benchmarks"
# The median of three repetitions of each, under the usual header.
"$BUILD/bin/vellumdex-microbench" --benchmark_min_time=0.2 --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true 2>/dev/null |
    grep -E '^(-|Benchmark|Run on|Load)|_median' | sed 's/_median/       /' | tee "$OUT/micro.txt"
fi

echo "== Machine"
{
    echo "cpu	$(lscpu | sed -n 's/^Model name: *//p' | head -1)"
    echo "cores	$(nproc)"
    echo "memory	$(free -h | awk '/^Mem:/ {print $2}')"
    echo "kernel	$(uname -sr)"
    echo "compiler	$(c++ --version | head -1)"
    echo "qt	$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null)"
    echo "tools	$(grep --version | head -1); $(find --version | head -1); $(sort --version | head -1); $(hyperfine --version)"
    echo "load	$(cut -d' ' -f1-3 /proc/loadavg)"
    echo "date	$(date -u '+%Y-%m-%d %H:%M UTC')"
} >"$OUT/machine.tsv"

# shellcheck disable=SC2086
python3 bench/report.py "$OUT" "$ROUNDS" $LOCALES >bench/RESULTS.md
echo "== Wrote bench/RESULTS.md"
