// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "catalogue/MirrorRecords.h"
#include "common/Error.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class QLocale;

namespace vdx {

// The eight texts of the report, text 27 to text 34 in order.
using CatalogueInfoTexts = std::array<std::string, 8>;

struct CatalogueInfo {
    std::string report;  // code-page text, lines joined by CR LF
    int64_t mirrorCount = 0;
    int64_t fileCount = 0;
    double totalSize = 0;  // in units of 1,024,000,000 bytes
    uint64_t totalBytes = 0;  // the same, exact
    std::vector<std::string> mirrorNames;  // in file order, code-page bytes
};

// Reads the catalogue once and reports its path, a line at the magic line,
// a dot per mirror, a line at the end line, and the counts and total size.
// progress is called with the report so far wherever the dialog lets the
// event queue run: after the first two lines, and at every magic line, end
// line and header line. An entry whose size is missing or no number counts
// as a file and adds nothing to the total.
Expected<CatalogueInfo>
GatherCatalogueInfo(const std::filesystem::path& catalogue, std::string_view catalogueLabel,
                    const CatalogueInfoTexts& texts, char decimalSeparator,
                    const std::function<void(std::string_view reportSoFar)>& progress = {});

class TextTable;

// Adds to the report, after an empty line, a line per mirror whose record
// knows its scan date or its volume, in catalogue order and once per name.
// Without such records the report stays as it is.
void AddRecordedScans(CatalogueInfo& info, const MirrorRecords& records, const TextTable& texts,
                      const QLocale& locale);

// Adds, after an empty line, a line (text 139) per mirror whose files'
// modification times are not known: not in timed (MirrorsWithTimes), in
// catalogue order and once per name. With every mirror timed, or a
// language without that text, the report stays as it is.
void AddMirrorsWithoutTimes(CatalogueInfo& info, const std::set<std::string>& timed, const TextTable& texts);

// The size field of an entry line as a whole decimal number, if it is one.
bool ReadEntrySize(std::string_view sizeField, int64_t& bytes);
// The bytes of an entry's size field (the text after the path, up to any
// further "/"); 0 when that is no whole number.
int64_t EntrySize(std::string_view sizeField);

}  // namespace vdx
