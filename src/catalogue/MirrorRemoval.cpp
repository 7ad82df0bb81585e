// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "catalogue/MirrorRemoval.h"

#include "catalogue/CatalogueFormat.h"
#include "catalogue/CatalogueStore.h"
#include "io/LineBlock.h"

namespace vdx {

namespace {

// The removal's rule for one line, with the keep flag it carries.
// Returns whether the line is written.
bool Written(std::string_view line, std::string_view header, bool& keep)
{
    if (line == header) {
        keep = false;
        return false;
    }
    if (PassesWholeLineTest(line)) {  // the end line passes too, and is kept
        keep = true;
        return true;
    }
    return line == kMagicLine || keep;
}

// Whether Open would list the header: it stands before the end line. Only
// lines that begin with "<" can be either, so the rest is skipped a block
// at a time.
Expected<bool> Lists(LineReader& catalogue, std::string_view header)
{
    std::string_view block;
    while (catalogue.nextBlock(block)) {
        for (size_t at = 0; (at = NextLineBeginningWith(block, at, '<')) < block.size();) {
            const size_t end = LineEndIn(block, at);
            const std::string_view line = block.substr(at, end - at);
            if (line == kEndLine)
                return false;
            if (line == header)
                return true;
            at = NextLineStart(block, end);
        }
    }
    if (catalogue.error())
        return *catalogue.error();
    return false;
}

Expected<bool> Remove(const std::filesystem::path& catalogue, std::string_view mirrorName,
                      const ChangeSettings& settings, bool onlyIfListed, MaybeError* notice = nullptr)
{
    FileChange change;
    change.settings = settings;
    change.target = catalogue;
    change.mustExist = true;
    change.readsOldContent = true;
    const std::string header = HeaderOf(mirrorName);
    // The removed sections' facts go from the store in the same change.
    AddStoreSteps(change, {catalogue, std::string(mirrorName), std::nullopt, {}, [notice](const Error& told) {
                               if (notice)
                                   *notice = told;
                           }});
    DecideChange decide;
    if (onlyIfListed)
        decide = [&header](LineReader& oldContent) { return Lists(oldContent, header); };
    return CommitFileChange(
        change,
        [&header](LineReader* oldContent, LineWriter& out) -> MaybeError {
            bool keep = false;
            std::string_view line;
            while (oldContent->next(line))
                if (Written(line, header, keep))
                    out.writeLine(line);
            return std::nullopt;
        },
        decide);
}

}  // namespace

MaybeError RemoveMirror(const std::filesystem::path& catalogue, std::string_view mirrorName,
                        const ChangeSettings& settings)
{
    Expected<bool> removed = Remove(catalogue, mirrorName, settings, false);
    return removed ? MaybeError() : MaybeError(removed.error());
}

Expected<bool> RemoveListedMirror(const std::filesystem::path& catalogue, std::string_view mirrorName,
                                  const ChangeSettings& settings)
{
    return Remove(catalogue, mirrorName, settings, true);
}

Expected<MirrorRemoval> RemoveMirrorAndRecord(const std::filesystem::path& catalogue,
                                              std::string_view mirrorName, bool onlyIfListed,
                                              const ChangeSettings& settings)
{
    MirrorRemoval result;
    Expected<bool> removed = Remove(catalogue, mirrorName, settings, onlyIfListed, &result.recordProblem);
    if (!removed)
        return removed.error();
    result.removed = *removed;
    return result;
}

}  // namespace vdx
