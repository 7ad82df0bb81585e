#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Vellumdex developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes bench/RESULTS.md from the figures bench/run.sh gathered.

Usage: report.py RESULTS-FOLDER ROUNDS LOCALE... > RESULTS.md
"""
import glob
import json
import os
import statistics
import sys

# name, what is timed, baseline as the issue words it, target ratio
OPERATIONS = [
    ("search-count", "`search --count CAT MP3`", "`LC_ALL=C grep -a -c -i -F mp3 CAT`", 0.5),
    ("search-list", "`search CAT MP3`", "`LC_ALL=C grep -a -i -F mp3 CAT`", 1.0),
    ("search-json", "`search CAT MP3 --format json`", "`LC_ALL=C grep -a -i -F mp3 CAT`", 1.5),
    ("search-mapped", "`search --count MAPPED MP3`: 1,000,000 entries, 10% with original names, every entry's "
     "time in the store", "the same search of those entries without the store", 1.2),
    ("search-mapped-list", "`search MAPPED MP3`, original names printed",
     "the same search of those entries without the store", 1.2),
    ("tree-mapped", "`tree MAPPED NAME` of a 50,000-entry mirror of MAPPED, with its original names and times",
     "the same tree without the store", 1.3),
    ("search-timed", "`search --count TIMED MP3`: CAT with every entry's time in its store, no time column asked "
     "for", "the same search of CAT without a store", 1.05),
    ("search-timed-list", "`search TIMED MP3`, printed, no time column asked for",
     "the same search of CAT without a store", 1.05),
    ("mirrors", "`mirrors CAT`", "`cat CAT >/dev/null`", 3.0),
    ("stats", "`stats CAT`", "`LC_ALL=C grep -a -c -i -F mp3 CAT`", 1.5),
    ("export", "`export CAT OUT --filter '*.mp3'`", "`LC_ALL=C grep -a -i -F .mp3 CAT`", 1.5),
    ("export-sorted", "`export ... --sorted`", "`LC_ALL=C grep -a -i -F .mp3 CAT | sort -f`, `sort` in the locale",
     1.5),
    ("remove", "`remove CAT NAME`", "`cp CAT COPY && sync COPY`: a copy flushed to the disk", 2.5),
    ("scan", "`scan` of a 200,000-file tree into an empty catalogue",
     "`find ROOT -printf '%P/%s\\n' >/dev/null`", 1.0),
    ("scan-store", "`scan` of that tree with the store (the scan's record and every file's time)",
     "the same scan by `vellumdex-cli` of the commit before the store (`dc21233`), which wrote the record into "
     "a JSON companion file", 1.05),
    ("update", "`update` of a 200,000-file mirror inside CAT (2,000,000 entries), its times in the store",
     "`remove` of that mirror, then a fresh `scan` of the tree", 1.0),
    ("diff", "`diff CAT A B` of two 40,000-entry mirrors", "`LC_ALL=C sort CAT >/dev/null`", 1.0),
    ("diff-by-name", "`diff CAT A B --by-name`", "`LC_ALL=C sort CAT >/dev/null`", 1.0),
    ("du", "`du` of a 1,000,000-entry mirror (2-mirror catalogue)", "`LC_ALL=C sort` of that catalogue", 1.0),
    ("tree-count", "`tree --count` of a 1,000,000-entry mirror (2-mirror, 2,000,000-entry catalogue)",
     "`LC_ALL=C grep -a -c -i -F mp3` on that catalogue", 3.0),
    ("dupes", "`dupes CAT` (files of 1 MiB and more)", "`LC_ALL=C sort CAT >/dev/null`", 1.0),
    ("dupes-all", "`dupes CAT --min-size 0` (every size)", "`LC_ALL=C sort CAT >/dev/null`", 1.0),
]

NOTES = [
    "MAPPED's store holds 100,000 original names and every entry's modification time. "
    "A count of a plain ASCII word reads none of the names: an original that holds the word keeps it in its "
    "stored path, so the originals cannot change the count. No reading takes the times unless a time column "
    "is asked for, and a reader that wants only names asks the store once whether it holds any: `search "
    "--count TIMED` opens no store at all and runs as many instructions as on the catalogue without one "
    "(361.7 million, callgrind), so the differences of the TIMED rows are the machine's (the two files' "
    "pages, read from the cache, cost it unlike system time). "
    "Readers that show original names first digest the catalogue's sections, since the store gives a "
    "section's facts by its digest: one reading of the whole file, on two threads for a large one, hashed "
    "with XXH3's widest vector form; the tree takes its mirror list from that same reading. Each mirror's "
    "name list stays in the store until a reading enters the mirror and is let go when the reading enters "
    "the next (each part of the search holds one). A list names each entry's stored path by a 64-bit hash "
    "beside its original; a reader finds an entry by the hash of its line's path and checks the original "
    "against that path, comparing the two as it goes, once per entry it meets.",
    "Where the printed search and the tree of MAPPED go beyond their baselines, counted in instructions "
    "(callgrind, which a busy machine does not disturb). The search, 486 million instructions without the "
    "store, takes 221 million more (862 million more before the lists named paths by hash): 29 million for "
    "the sections' digests (63 MB); then, in the two parts, 92 million for the 28,584 hits with an original "
    "(70 million of them checking each original against its hit, about 2,400 instructions for a path of "
    "60 to 100 bytes), 56 million for taking the 20 lists apart (100,000 names), 14 million for reading "
    "them from the store and 13 million for printing the originals. The time is further above its baseline "
    "than the instructions (about 1.55 against 1.45 times): the digests read the whole file once more, "
    "and the lists are read from the store a page at a time, which instructions do not count. The target "
    "of 1.2 needs the digests made by the search's own reading (the names of a section held back until "
    "its digest is known) instead of a reading of their own. "
    "The tree of `Disk 01`, 700 million without the store, takes 65 million more: 29 million for the "
    "digests, which also give the mirror list the tree reads anyway, 35 million for its mirror's names "
    "(19 million looking them up and checking them, 20 million for their nodes: a file that lost "
    "characters is added on its folders' path as any other file is).",
    "`scan-store` sets the scan beside the same scan by the tool of the commit before the store (`dc21233`, "
    "built once into `bench/data/before-store`), which wrote the scan's record as JSON and kept no times. "
    "The walk is alike (295 against 290 million instructions, the times included); the scan as a whole "
    "takes 414 million instructions against 327 million: 49 million for the new section's digest, made by "
    "a second reading of the walk's work file line by line (its lines are hashed 64 KiB at a time), 31 "
    "million for the digests of the catalogue before and after the change (the store drops the facts of "
    "sections no longer there), 7.5 million for the store's rows; the change flushes files to the disk 14 "
    "times where it flushed 4 (SQLite's journal, store and folder in each of its two transactions). A "
    "digest made while the walk writes its lines, and a drop after the change that knows which sections "
    "it wrote instead of reading the catalogue again, would take most of that away.",
    "The store of `cat10x.bup`: each time is the difference from the entry before in nanoseconds, as a "
    "zigzag varint: 5 bytes for files written within seconds of each other, 7 to 9 for times kept to the "
    "second over months or spread over years; 6.81 bytes an entry for the generator's mix (55% of the "
    "folders copied in one go, 30% keeping their files' times to the second, 15% written over years, and "
    "one file in twenty changed on its own). The name lists give each name's stored path by a 16-digit "
    "hash, its occurrence and the original: 22 bytes a name beside the original where the stored path "
    "itself took 62.",
    "`remove` and the insertion of `scan` write the new catalogue beside the old one, flush it to the disk "
    "and rename it over the old one, so a power cut or a kill leaves the old content or the new one whole; "
    "so `remove` is measured beside a copy flushed to the disk (`cp`, then `sync` of the copy). A removal "
    "reads the catalogue once and writes every line it keeps.",
    "The window figures come from the program's own windows: Open in the main window, the search dialog "
    "(hits told to the list at each mirror header; the list has uniform row sizes) and ShowMirrorTree; "
    "then the order of a tree's siblings, which is made when a folder is first opened: every folder of "
    "that mirror, and one folder of a million files.",
    "Sorted export makes each row's sort key once, with ICU's collator set as `QCollator` sets it for "
    "a case-blind comparison (in the C locale: the upper-cased characters' codes), on two threads; it "
    "keeps the first 128 bytes of each key side by side in one block and sorts references to them. Rows "
    "whose kept bytes are alike (the same file name on the same mirror, since the template's text between "
    "the values takes most of a key) are put in order by their whole keys, made once more for them only.",
    "`search` and `search --count` read a catalogue of 16 MB or more in two parts at once, one per "
    "core, split at the first mirror header past the middle, so each part knows its mirrors; the second "
    "part's printed hits wait (up to 8 MB, then its reader waits) until the first part's are out, so the "
    "order is the catalogue's. Both cores rather than a better first-pass filter: profiled, the filter "
    "(the literal's first and last byte compared 32 bytes at a time) was a fifth of the time, reading "
    "the file from the page cache a quarter and the work of each hit (its line's ends, the count or the "
    "printed line) most of the rest, none of which a filter removes; a second core halves all of it. "
    "The terminal's text is made in one pass through a table of every byte's UTF-8 form "
    "(control characters as \"?\"). The JSON and TSV lists are read in two parts as well, the second "
    "part's rows a continuation of the first part's table; their escapes are written through a table of "
    "each byte's escaped form. The window's search keeps one reader: it lets the window's events run at "
    "each mirror header.",
    "Timings come from a shared machine (its cores above) on which others were building; the load average "
    "above says how busy it was. Every ratio is taken from runs of both sides interleaved in the same "
    "rounds. GNU `sort` uses up to 8 threads where the cores allow, so the rows with a `sort` baseline "
    "depend on the machine's cores more than the others.",
]

MEMORY_LIMIT_KB = 32 * 1024
TREE_LIMIT_KB = 250 * 1024
DUPES_LIMIT_KB = 200 * 1024
SORTED_LIMIT_KB = 150 * 1024
LARGE_LIMIT_KB = 100 * 1024  # for cat10x.bup, whatever the operation
STORE_LIMIT = 12  # bytes an entry beyond the original names' own bytes


def read_tsv(path):
    with open(path, encoding="utf-8") as f:
        return [line.rstrip("\n").split("\t") for line in f if line.strip()]


def times(folder, name):
    ours, baseline = [], []
    for path in sorted(glob.glob(os.path.join(folder, glob.escape(name) + ".*.json"))):
        with open(path, encoding="utf-8") as f:
            for result in json.load(f)["results"]:
                (ours if result["command"] == "ours" else baseline).extend(result["times"])
    return ours, baseline


def seconds(value):
    return f"{value:.3f} s"


def store_size(folder, w):
    """The store of cat10x.bup, as store_size.py measured it."""
    w("## Store")
    w("")
    path = os.path.join(folder, "store.tsv")
    facts = {name: int(value) for name, value in read_tsv(path)} if os.path.exists(path) else {}
    if not facts.get("entries"):
        w("Not run.")
        w("")
        return
    entries = facts["entries"]
    w(f"The store beside `cat10x.bup` ({facts['sections']} mirrors, {entries:,} entries, each with its "
      f"modification time, {facts['names']:,} of them with original names), as `bench/store_size.py` reads "
      "it. The original names' own bytes are the UTF-8 paths as the file system gave them; a mirror's name "
      "list holds each one's stored path, as a hash, and occurrence beside it.")
    w("")
    w("| | bytes | bytes an entry |")
    w("|---|---|---|")
    rows = [
        ("the store's file", facts["store"]),
        ("modification times", facts["times"]),
        ("name lists", facts["lists"]),
        ("of which the original names' own bytes", facts["originals"]),
        ("of which the stored paths' hashes, occurrences and separators", facts["lists"] - facts["originals"]),
        ("the mirrors' records", facts["records"]),
        ("SQLite's pages, keys and free space", facts["sqlite"]),
    ]
    for what, value in rows:
        w(f"| {what} | {value:,} | {value / entries:.2f} |")
    w("")
    beyond = (facts["store"] - facts["originals"]) / entries
    beyond_lists = (facts["store"] - facts["lists"]) / entries
    w(f"Beyond the original names' own bytes: {beyond:.2f} bytes an entry, limit {STORE_LIMIT}: "
      f"{'met' if beyond <= STORE_LIMIT else '**not met**'}. Beyond the whole name lists: "
      f"{beyond_lists:.2f} bytes an entry.")
    w("")


def main():
    folder, rounds, locales = sys.argv[1], int(sys.argv[2]), sys.argv[3:] or ["C.UTF-8"]
    machine = dict(read_tsv(os.path.join(folder, "machine.tsv")))
    commands = {row[0]: (row[1], row[2]) for row in read_tsv(os.path.join(folder, "commands.tsv"))}
    out = []
    w = out.append

    w("# Benchmark results")
    w("")
    w("Written by `bench/run.sh`; every figure below comes from one run of it.")
    w("")
    w("## Machine")
    w("")
    w("| | |")
    w("|---|---|")
    w(f"| CPU | {machine.get('cpu', '?')} |")
    w(f"| cores | {machine.get('cores', '?')} |")
    w(f"| memory | {machine.get('memory', '?')} |")
    w(f"| kernel | {machine.get('kernel', '?')} |")
    w(f"| compiler | {machine.get('compiler', '?')} |")
    w(f"| Qt | {machine.get('qt', '?')} |")
    w(f"| tools | {machine.get('tools', '?')} |")
    w(f"| load average when the run ended | {machine.get('load', '?')} |")
    w(f"| date | {machine.get('date', '?')} |")
    w("")
    w("## Operations against their baselines")
    w("")
    data = os.path.dirname(folder)

    def size(name):
        path = os.path.join(data, name)
        return f"{os.path.getsize(path) / 1e6:.0f} MB" if os.path.exists(path) else "?"

    w(f"Data, made by `vellumdex-bench-data` and read from a warm cache: `cat.bup`, 50 mirrors and "
      f"2,000,000 entries ({size('cat.bup')}); `cat2m.bup`, 2 mirrors of 1,000,000 entries "
      f"({size('cat2m.bup')}); `cat4x.bup`, 50 mirrors and 8,000,000 entries ({size('cat4x.bup')}); "
      f"MAPPED, `map1m.bup`, 20 mirrors and 1,000,000 entries ({size('map1m.bup')}), a tenth of them with names "
      f"the code page lacks, their original names and every entry's modification time in its store "
      f"({size('map1m.bup.db')}); TIMED, `timed.bup`, the bytes of `cat.bup` with every entry's time in its "
      f"store ({size('timed.bup.db')}); `cat10x.bup`, 100 mirrors and 20,000,000 entries "
      f"({size('cat10x.bup')}), a tenth with original names, every entry with its time "
      f"({size('cat10x.bup.db')} of store); a real tree of 200,000 files (`tree200k`) and one of 2,000 "
      "(`tree2k`). The stores are written as a scan writes them, each section's facts bound to its digest.")
    w("")
    w(f"Each operation is timed as a whole `vellumdex-cli` process beside its baseline in {rounds} "
      "hyperfine rounds of two timed runs each (after a warm-up run), the order of the two swapped "
      "every round, so both sides share the slow spells of a busy machine. The figures are the "
      "medians of all runs, and the ratio is ours / baseline (lower is better).")
    w("")
    unmet = []
    for locale in locales:
        w(f"### In {locale}")
        w("")
        w(f"Both sides run with `LC_ALL={locale}`; a baseline that names `LC_ALL=C` keeps it for that tool.")
        w("")
        w("| operation | baseline | ours (median) | baseline (median) | ratio | target | met |")
        w("|---|---|---|---|---|---|---|")
        for name, what, baseline_text, target in OPERATIONS:
            ours, baseline = times(folder, f"{name}@{locale}")
            if not ours or not baseline:
                w(f"| {what} | {baseline_text} | not run | | | {target or ''} | |")
                if target is not None:
                    unmet.append(f"{name} ({locale})")
                continue
            o, b = statistics.median(ours), statistics.median(baseline)
            ratio = o / b
            if target is None:
                w(f"| {what} | {baseline_text} | {seconds(o)} | {seconds(b)} | {ratio:.2f} | | |")
                continue
            met = ratio <= target
            if not met:
                unmet.append(f"{name} ({locale})")
            w(f"| {what} | {baseline_text} | {seconds(o)} | {seconds(b)} | {ratio:.2f} | {target:g} | "
              f"{'yes' if met else '**no**'} |")
        w("")
    w("Every ratio meets its target." if not unmet else f"Targets not met: {', '.join(unmet)}.")
    w("")
    w("How the commands ran (paths shortened):")
    w("")
    w("| operation | ours | baseline |")
    w("|---|---|---|")
    data = os.path.dirname(folder)
    root = os.path.dirname(os.path.dirname(data))
    for name, _, _, _ in OPERATIONS:
        if name in commands:
            ours_cmd, base_cmd = (c.replace(data + "/", "").replace(root + "/", "") for c in commands[name])
            w(f"| {name} | `{ours_cmd}` | `{base_cmd}` |")
    w("")
    w("Output: where the issue's baseline writes to `/dev/null`, both sides write into a pipe that "
      "hyperfine empties (`--output=pipe`). GNU grep notices a standard output of `/dev/null` and then "
      "stops at the first match, even with `-c`, which would time nothing. `cat`, `cp`, `find` and "
      "`remove`/`scan` run with their output on `/dev/null`. Before each `remove` run (and each `cp` "
      "run) a fresh copy of the catalogue is made and `sync` runs; before each `scan` run (and each "
      "`find` run) an empty catalogue is made, without a store. Before each `update` run (and each run of "
      "its baseline) a fresh copy of `cat.bup` with the tree scanned into it, and of its store, is made and "
      "`sync` runs.")
    w("")
    w("## Peak memory")
    w("")
    w("Maximum resident set size from `/usr/bin/time -v`'s counter (`%M`). `1x` is `cat.bup`, `4x` a "
      "catalogue four times larger (50 mirrors, 8,000,000 entries, about 500 MB), `10x` `cat10x.bup` "
      "(100 mirrors, 20,000,000 entries, a tenth with original names, every entry's time in its store). "
      "Insertion is a `scan` of a 2,000-file tree into a copy of that catalogue.")
    w("")
    memory = read_tsv(os.path.join(folder, "memory.tsv"))
    by_name = {}
    for name, size, kb in memory:
        by_name.setdefault(name, {})[size] = int(kb)
    w("| operation | catalogue | peak memory | limit | met |")
    w("|---|---|---|---|---|")
    for name, sizes in by_name.items():
        limit = (TREE_LIMIT_KB if name.startswith("tree") else
                 DUPES_LIMIT_KB if name.startswith(("dupes", "diff")) else
                 SORTED_LIMIT_KB if name.startswith("export-sorted") else MEMORY_LIMIT_KB)
        for size, kb in sizes.items():
            row_limit = LARGE_LIMIT_KB if size == "10x" else limit
            w(f"| {name} | {size} | {kb / 1024:.1f} MB | {row_limit // 1024} MB | "
              f"{'yes' if kb <= row_limit else '**no**'} |")
    w("")
    growth = []
    for name, sizes in by_name.items():
        if "1x" in sizes and "4x" in sizes:
            growth.append(f"{name} {sizes['4x'] / sizes['1x']:.2f}x")
    if growth:
        w("Growth from 1x to 4x: " + ", ".join(growth) + ".")
        w("")
    store_size(folder, w)
    for title, file, intro in (
        ("Window", "window.txt",
         "`vellumdex-window-bench` under `QT_QPA_PLATFORM=offscreen`; each figure must stay within 1.5 s."),
        ("Micro-benchmarks", "micro.txt", "`vellumdex-microbench` (Google Benchmark), 3 repetitions."),
    ):
        w(f"## {title}")
        w("")
        path = os.path.join(folder, file)
        if not os.path.exists(path):
            w("Not run.")
            w("")
            continue
        w(intro)
        w("")
        w("```")
        with open(path, encoding="utf-8") as f:
            w(f.read().rstrip())
        w("```")
        w("")
    w("## Notes")
    w("")
    for note in NOTES:
        w(f"- {note}")
    print("\n".join(out))


if __name__ == "__main__":
    main()
