// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/Error.h"
#include "search/MirrorScope.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vdx {

class OriginalNameIndex;

// What counts as a duplicate and where to look.
struct DuplicateQuery {
    // Entries smaller than this are left out; 0 keeps every size.
    uint64_t minimumSize = uint64_t(1) << 20;
    // Only groups whose entries lie in more than one mirror (by name).
    bool acrossMirrors = false;
    // With the catalogue's original names, names that lost characters in
    // the code page are compared by their originals: "雪.jpg" and "雨.jpg",
    // both stored as "?.jpg", are no copies of each other.
    const OriginalNameIndex* originals = nullptr;
};

// One entry of a group: its mirror and its path (":\folder\file"), both
// code-page bytes.
struct DuplicateEntry {
    std::string mirrorName;
    std::string path;
};

// Entries with the same file name, without regard to case, and the same
// size, in catalogue order. name is the file name as the first entry has it.
struct DuplicateGroup {
    std::string name;
    std::string originalName;  // UTF-8, where the name lost characters and an original is known
    uint64_t size = 0;
    std::vector<DuplicateEntry> entries;

    uint64_t total() const { return size * entries.size(); }
    // The space the copies beyond the first take.
    uint64_t wasted() const { return size * (entries.size() - 1); }
};

// Reads the catalogue and returns its groups of duplicates, largest total
// first (then larger size, then name). Only in-scope mirrors are read (the
// hooks decide at each header, and may cancel: then the result is empty and
// cancelled is set). The first pass keeps a small record per entry large
// enough; only the entries that share a name's hash and a size are read
// again in full. A catalogue that cannot be read gives an Error.
struct DuplicateResult {
    std::vector<DuplicateGroup> groups;
    bool cancelled = false;
};
Expected<DuplicateResult> FindDuplicates(const std::filesystem::path& catalogue, const DuplicateQuery& query,
                                         const MirrorReadingHooks& hooks);

// The file name of an entry's path: the text after its last "\".
std::string_view FileNameOfPath(std::string_view path);

}  // namespace vdx
