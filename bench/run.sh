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
# the store beside it, map1m.bup.db, which holds every entry's modification
# time too, as a scan leaves it.
make_data map1m.bup catalogue --mirrors 20 --entries 1000000 --mapped 10 --times
# cat.bup's bytes with a store of every entry's time (and each mirror's record).
make_data timed.bup catalogue --mirrors 50 --entries 2000000 --times
# Ten times cat.bup, as a scan leaves it: times, a tenth with original names.
make_data cat10x.bup catalogue --mirrors 100 --entries 20000000 --mapped 10 --times

# The command-line tool as it was before the store, for the scan beside it:
# the commit before, built once into bench/data (the tool alone).
BEFORE_STORE=dc212337eef801776a80b729d142b03916807fc4
OLD_CLI=$DATA/before-store/build/bin/vellumdex-cli
if wanted scan-store && [ "$(cat "$DATA/.before-store.made" 2>/dev/null)" != "$BEFORE_STORE" ]; then
    echo "building the tool before the store (${BEFORE_STORE:0:7})"
    rm -rf "$DATA/before-store"
    mkdir -p "$DATA/before-store/src"
    git archive "$BEFORE_STORE" | tar -x -C "$DATA/before-store/src"
    cmake -S "$DATA/before-store/src" -B "$DATA/before-store/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DVELLUMDEX_BUILD_TESTS=OFF >/dev/null
    cmake --build "$DATA/before-store/build" --target vellumdex-cli
    echo "$BEFORE_STORE" >"$DATA/.before-store.made"
fi

CAT=$DATA/cat.bup
CAT4=$DATA/cat4x.bup
CAT2=$DATA/cat2m.bup
TREE=$DATA/tree200k
SMALL_TREE=$DATA/tree2k
MAPPED=$DATA/map1m.bup
TIMED=$DATA/timed.bup
CAT10=$DATA/cat10x.bup
MIDDLE="Disk 25"  # a mirror in the middle of cat.bup
NEIGHBOUR="Disk 24"  # the one before it
TEMPLATES=$ROOT/bench/templates  # the worked example's list templates
TREE_MIRROR="Disk 01"  # the second of cat2m.bup's two mirrors: the whole file is read

echo "== Warming the cache"
cat "$CAT" "$CAT4" "$CAT2" "$MAPPED" "$MAPPED.db" "$TIMED" "$TIMED.db" >/dev/null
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
rm -f "$WORK/update-base.bup.db"
"$CLI" scan "$WORK/update-base.bup" "$TREE" --name Tree >/dev/null
# The mapped catalogue's entries without their original names (and times),
# and the timed one's without its times: copies without a store.
cp "$MAPPED" "$WORK/unmapped.bup"
cp "$TIMED" "$WORK/untimed.bup"
rm -f "$WORK/unmapped.bup.db" "$WORK/untimed.bup.db"
# Before each scan, an empty catalogue without a store.
NEW_SCAN="sh -c 'rm -f $WORK/scan.bup.db $WORK/scan.bup.info; $CLI new $WORK/scan.bup --force >/dev/null; sync'"
for locale in $LOCALES; do
    export LC_ALL=$locale
    compare search-count pipe "$CLI search --count $CAT MP3" "env LC_ALL=C grep -a -c -i -F mp3 $CAT"
    compare search-list pipe "$CLI search $CAT MP3" "env LC_ALL=C grep -a -i -F mp3 $CAT"
    compare search-json pipe "$CLI search $CAT MP3 --format json" "env LC_ALL=C grep -a -i -F mp3 $CAT"
    compare search-mapped pipe "$CLI search --count $MAPPED MP3" "$CLI search --count $WORK/unmapped.bup MP3"
    compare search-mapped-list pipe "$CLI search $MAPPED MP3" "$CLI search $WORK/unmapped.bup MP3"
    compare tree-mapped pipe "$CLI tree $MAPPED \"Disk 01\"" "$CLI tree $WORK/unmapped.bup \"Disk 01\""
    # No time column asked for: the times cost nothing.
    compare search-timed pipe "$CLI search --count $TIMED MP3" "$CLI search --count $WORK/untimed.bup MP3"
    compare search-timed-list pipe "$CLI search $TIMED MP3" "$CLI search $WORK/untimed.bup MP3"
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
    compare scan null "$CLI scan $WORK/scan.bup $TREE --name Bench" "find $TREE -printf '%P/%s\\n'" "$NEW_SCAN"
    compare scan-store null "$CLI scan $WORK/scan.bup $TREE --name Bench" \
        "$OLD_CLI scan $WORK/scan.bup $TREE --name Bench" "$NEW_SCAN"
    compare update null "$CLI update $WORK/update.bup Tree $TREE" \
        "sh -c '$CLI remove $WORK/update.bup Tree && $CLI scan $WORK/update.bup $TREE --name Tree'" \
        "sh -c 'cp $WORK/update-base.bup $WORK/update.bup; cp $WORK/update-base.bup.db $WORK/update.bup.db; sync'"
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
    rm -f "$WORK/insert.bup.db"
    memory "scan (insertion)" "$size" "$CLI" scan "$WORK/insert.bup" "$SMALL_TREE" --name Inserted
done
rm -f "$WORK/scan.bup.db"
"$CLI" new "$WORK/scan.bup" --force >/dev/null
memory "scan of 200,000 files" "empty" "$CLI" scan "$WORK/scan.bup" "$TREE" --name Bench
memory "tree --count, 1,000,000 entries" "2-mirror" "$CLI" tree --count "$CAT2" "$TREE_MIRROR"
# 20,000,000 entries, a tenth with original names, every one with its time.
memory "search --count" 10x "$CLI" search --count "$CAT10" MP3
memory search 10x "$CLI" search "$CAT10" MP3
# The sorted list in the user's collation keeps every row and its key.
LC_ALL=sv_SE.UTF-8 memory "export-sorted (sv_SE.UTF-8)" 1x "$CLI" export "$CAT" "$WORK/sorted.htm" \
    --filter '*.mp3' --sorted --templates "$TEMPLATES"
memory dupes 1x "$CLI" dupes "$CAT"
memory "dupes --min-size 0" 1x "$CLI" dupes "$CAT" --min-size 0
rm -f "$WORK"/*.bup "$WORK"/*.bup.info "$WORK"/*.bup.db "$WORK"/*.htm

echo "== Store"
# What the store of cat10x.bup holds, beside its size on the disk.
: >"$OUT/store.tsv"
if wanted store-size; then
    python3 bench/store_size.py "$CAT10" 20000000 >"$OUT/store.tsv"
    cat "$OUT/store.tsv"
fi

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
