// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "catalogue/CatalogueStore.h"
#include "common/Error.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vdx {

// What one folder of a mirror holds, everything under it counted.
struct FolderTotal {
    std::string path;  // as the catalogue writes it (":\img\beach"); the mirror's root is ":\"
    uint64_t bytes = 0;
    uint64_t files = 0;
    int depth = 0;  // folders below the one asked for; that one is 0
    // The newest modification time under it (nanoseconds since 1970), when
    // asked for; kNoTime where none is known.
    int64_t modified = kNoTime;
};

// The folder inside a mirror as typed ("img\beach", "\img\beach\",
// ":\img\beach"; empty for the root) in the catalogue's form (":\img\beach",
// ":\" for the root).
std::string MirrorFolderPath(std::string_view typed);

// Reads the first section of the mirror, as its tree does, and totals the
// sizes and files under each folder at or below `folder` (in the form
// MirrorFolderPath gives). The folders come children before parents, as du
// lists them, siblings in byte order. An entry whose size is no number
// counts as a file of no bytes. A catalogue that cannot be read, or a
// folder the mirror lacks, gives an Error. With withTimes each folder gets
// the newest of its files' times the store holds for the section.
Expected<std::vector<FolderTotal>> MirrorFolderTotals(const std::filesystem::path& catalogue,
                                                      std::string_view mirrorName, std::string_view folder,
                                                      bool withTimes = false);

}  // namespace vdx
