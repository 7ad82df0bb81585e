// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "catalogue/CatalogueCommands.h"

#include "catalogue/CatalogueFormat.h"
#include "io/LineBlock.h"
#include "io/LineReader.h"
#include "text/WildcardPattern.h"

namespace vdx {

std::string WithCatalogueExtension(const std::string& chosenPath)
{
    if (MatchesPattern(chosenPath, "*.bup") == PatternMatch::Match)
        return chosenPath;
    return chosenPath + ".bup";
}

OpenedCatalogue ReadMirrorNames(const std::filesystem::path& catalogue, size_t maxNames)
{
    OpenedCatalogue result;
    const std::string name = catalogue.string();
    auto unreadable = [&result](Error error) {
        result.outcome = OpenedCatalogue::Outcome::Unreadable;
        result.mirrorNames.clear();
        result.error = std::move(error);
        return result;
    };

    // A few names are near the start: a small buffer spares the fresh
    // memory a whole block would take.
    LineReader reader(maxNames <= 8 ? LineReader::kSmallBlockSize : LineReader::kDefaultBlockSize);
    if (MaybeError error = reader.open(catalogue))
        return unreadable(*error);
    std::string_view line;
    bool hasFirstLine = reader.next(line);
    // A first line too long to read is no magic line either.
    if (reader.error() && !reader.lineTooLong())
        return unreadable(*reader.error());
    if (!hasFirstLine && !reader.lineTooLong())
        return unreadable(Error{"Cannot open \"" + name + "\": the file is empty"});
    if (!hasFirstLine || line != kMagicLine) {
        result.outcome = OpenedCatalogue::Outcome::NotACatalogue;
        result.error = Error{"\"" + name + "\" is not a Vellumdex catalogue: its first line is not " +
                             std::string(kMagicLine)};
        return result;
    }
    // Only a line that begins with "<" can be a header or the end line, so
    // the others are skipped a block at a time.
    std::string_view block;
    bool done = result.mirrorNames.size() >= maxNames;
    while (!done && reader.nextBlock(block)) {
        for (size_t at = 0; (at = NextLineBeginningWith(block, at, '<')) < block.size();) {
            const size_t end = LineEndIn(block, at);
            line = block.substr(at, end - at);
            if (line == kEndLine) {
                done = true;
                break;
            }
            if (PassesWholeLineTest(line)) {
                result.mirrorNames.emplace_back(NameOfHeader(line));
                if (result.mirrorNames.size() >= maxNames) {
                    done = true;
                    break;
                }
            }
            at = NextLineStart(block, end);
        }
    }
    if (reader.error())
        return unreadable(*reader.error());
    result.outcome = OpenedCatalogue::Outcome::Opened;
    return result;
}

}  // namespace vdx
