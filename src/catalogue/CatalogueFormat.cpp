// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "catalogue/CatalogueFormat.h"

#include "catalogue/CatalogueStore.h"
#include "io/FileCommit.h"

namespace vdx {

std::string HeaderOf(std::string_view mirrorName)
{
    std::string header;
    // Two more than the name, for the brackets, so the string is allocated at most once.
    header.reserve(mirrorName.size() + 2);
    header += '<';
    header += mirrorName;
    header += '>';
    return header;
}

std::string_view NameOfHeader(std::string_view headerLine)
{
    // Below two characters the subtraction would wrap around. The result is a view into the line
    // and lives no longer than the line's text.
    if (headerLine.size() < 2)
        return {};
    return headerLine.substr(1, headerLine.size() - 2);
}

std::string_view FirstField(std::string_view line)
{
    // Without a slash find() gives npos, and substr() then keeps the whole line.
    return line.substr(0, line.find('/'));
}

bool PassesWholeLineTest(std::string_view line)
{
    // The length test comes first: it keeps front() and back() off an empty line.
    return line.size() >= 2 && line.front() == '<' && line.back() == '>';
}

bool PassesFirstFieldTest(std::string_view line)
{
    // The end line's first field is just "<", too short to pass.
    return PassesWholeLineTest(FirstField(line));
}

bool PassesExactTest(std::string_view line, std::string_view mirrorName)
{
    return line.size() == mirrorName.size() + 2 && PassesWholeLineTest(line) &&
        NameOfHeader(line) == mirrorName;
}

EntryFields SplitEntry(std::string_view line)
{
    size_t slash = line.find('/');
    if (slash == std::string_view::npos)
        return {line, {}};
    // Later slashes stay in the second field: "a/1/2" splits into "a" and "1/2".
    return {line.substr(0, slash), line.substr(slash + 1)};
}

MaybeError CreateEmptyCatalogue(const std::filesystem::path& path, MaybeError* notice)
{
    // A catalogue replaced by an empty one keeps no facts of the old one.
    return ReplaceFile(
        path,
        [](LineWriter& out) -> MaybeError {
            out.writeLine(kMagicLine);
            out.writeLine(kEndLine);
            return std::nullopt;
        },
        [&path, notice](FileChange& change) {
            // A null notice drops the message; of several messages the last one stays.
            AddStoreSteps(change, {path, {}, std::nullopt, {}, [notice](const Error& told) {
                                       if (notice)
                                           *notice = told;
                                   }});
        });
}

}  // namespace vdx
