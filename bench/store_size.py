#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Vellumdex developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Tells where the bytes of a catalogue's store go, for bench/RESULTS.md.

Usage: store_size.py CATALOGUE > store.tsv

Rows of name and value: the store's file size, the entries with a
modification time, the bytes of the times, of the name lists and, within
them, of the original names themselves (the UTF-8 paths as the file system
gave them), of the mirrors' records, and what is left for SQLite's own
pages and keys.
"""
import os
import sqlite3
import sys


def main():
    catalogue = sys.argv[1]
    store = catalogue + ".db"
    db = sqlite3.connect(f"file:{store}?mode=ro", uri=True)
    entries, times = db.execute(
        "SELECT coalesce(sum(count), 0), coalesce(sum(length(data)), 0) FROM file_facts WHERE kind = 1").fetchone()
    sections, records = db.execute("SELECT count(*), coalesce(sum(length(record)), 0) FROM sections").fetchone()
    lists = names = originals = 0
    for (text,) in db.execute("SELECT list FROM original_names"):
        lists += len(text)
        fields = bytes(text).split(b"|")
        # stored|occurrence|original, one after another
        names += len(fields) // 3
        originals += sum(len(original) for original in fields[2::3])
    db.close()
    size = os.path.getsize(store)
    rows = [
        ("store", size),
        ("sections", sections),
        ("entries", entries),
        ("times", times),
        ("names", names),
        ("lists", lists),
        ("originals", originals),
        ("records", records),
        ("sqlite", size - times - lists - records),
    ]
    for name, value in rows:
        print(f"{name}\t{value}")


if __name__ == "__main__":
    main()
