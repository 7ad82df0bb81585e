// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "catalogue/OriginalNames.h"
#include "common/Error.h"
#include "search/MirrorScope.h"
#include "text/WildcardPattern.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vdx {

// The frame template cut at its first "[LISTINPUT]" (any case) into head and
// tail, and the row template cut at every "{|}" into tokens (none for an
// empty template). The tokens "file", "drive" and "sizemb" are placeholders.
struct HtmlListTemplates {
    std::string head;
    std::string tail;
    std::vector<std::string> rowTokens;

    static HtmlListTemplates FromText(std::string_view frame, std::string_view row);
    // Reads both files; a missing or unreadable one gives an Error naming it.
    static Expected<HtmlListTemplates> Load(const std::filesystem::path& frameFile,
                                            const std::filesystem::path& rowFile);
};

// "0.5Mb": bytes / 1024 / 1000, two decimals with halves to even.
std::string SizeMbText(int64_t bytes, char decimalSeparator);
void AppendSizeMbText(int64_t bytes, char decimalSeparator, std::string& out);

// "&", "<", ">" and '"' as HTML entities.
std::string EscapeHtml(std::string_view text);
// UTF-8 text for a Windows-1252 page: ASCII escaped as above, every other
// character as a reference ("&#x41F;"), which the page shows whatever its
// code page.
void AppendHtmlCharacterReferences(std::string_view utf8, std::string& out);
bool NeedsEscaping(std::string_view text);
void AppendEscapedHtml(std::string_view text, std::string& out);

// A filter as the export matches it, upper-cased; an invalid one (an
// unclosed "[") gives an Error naming it.
Expected<WildcardPattern> CompileListFilter(std::string_view filter);

// The dialog's target rule: a name matching "*.htm" stays, others get ".htm".
std::string WithHtmExtension(const std::string& chosenPath);

struct HtmlListRequest {
    std::filesystem::path catalogue;
    std::vector<std::string> filters;  // code-page patterns, used unchanged
    bool sorted = false;
    HtmlListTemplates templates;
    std::filesystem::path target;
    char decimalSeparator = '.';
    // The catalogue's original names, or null: a row of an entry that has
    // one shows it. Filters match the stored names.
    OriginalNameIndex* originals = nullptr;
};

// Writes the page: head, header row, one row per matching entry and filter
// (in catalogue order, or sorted case-blind in the user's locale), tail.
// Values are HTML-escaped; template text is written as it stands. The page
// is written beside the target and moved into place only when complete.
// An invalid filter, an unreadable catalogue or an unwritable target gives
// an Error and leaves any earlier file of the target's name alone. When a
// hook stops the reading (a cancel, the program's end), the page is finished
// with the rows so far.
MaybeError ExportHtmlList(const HtmlListRequest& request, const MirrorReadingHooks& hooks);

}  // namespace vdx
