// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "catalogue/CatalogueStore.h"
#include "catalogue/OriginalNames.h"
#include "common/Error.h"
#include "io/FileCommit.h"
#include "io/WorkFiles.h"
#include "scan/DirExplorer.h"
#include "scan/FilePattern.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vdx {

// What a change writes into the store for the section it makes, from the
// facts the name's shown section had (null when none).
using MakeSectionFacts = std::function<NewSectionFacts(const SectionFacts* previous)>;

// Rewrites the catalogue as: the magic line, "<" & name & ">", every line of
// the scratch file, then every line of the old catalogue but its first. The
// change is all or nothing (CommitFileChange): on any failure the catalogue
// keeps its old content. With makeFacts, the new section's facts go into the
// store under its digest (which must be the one the section is written
// with), in the same change (AddStoreSteps). notice is told of a damaged
// store moved aside.
MaybeError InsertMirror(const std::filesystem::path& catalogue, LineReader& scratchLines,
                        std::string_view mirrorName, const ChangeSettings& settings = {},
                        const MakeSectionFacts& makeFacts = {}, std::optional<SectionDigest> digest = {},
                        MaybeError* notice = nullptr);

struct ScanRequest {
    std::filesystem::path catalogue;
    std::filesystem::path root;  // walked as the drive root
    std::string mirrorName;  // code-page bytes, already accepted
    FilePattern pattern;
    std::filesystem::path workFolder;  // scratch file and backup copy; empty: PrivateWorkFolder()
    ScanProgress progress;
    // Asked during the walk and once after it (see ExploreOptions).
    std::function<bool()> cancelled = {};
    ScanSkipped skipped = {};  // told each path the walk skips
    std::string fullName = {};  // UTF-8 as typed, where the code page lost characters of it
};

// The walk of a scan: the tree below root into scratch, a work file the
// walk leaves out of what it records. A cancel is asked during the walk and
// once after it; the counts then come back marked cancelled. With times,
// each entry's modification time is put there in order. With
// originals, the entries whose path lost characters in the code page are
// put there, each with its occurrence among the walk's entries of the same
// stored path.
Expected<ScanCounts> WalkIntoWorkFile(const std::filesystem::path& root, const WorkFile& scratch,
                                      const FilePattern& pattern, const ScanProgress& progress,
                                      const std::function<bool()>& cancelled, const ScanSkipped& skipped = {},
                                      OriginalNames* originals = nullptr,
                                      std::vector<int64_t>* times = nullptr);

// The folder for scratch files and backup copies: workFolder, or
// PrivateWorkFolder() when it is empty.
Expected<std::filesystem::path> WorkFolderOr(const std::filesystem::path& workFolder);

// The two steps of a scan, so a failure can say which one broke off.
enum class ScanStep {
    Walk,  // the scratch file and the walk; the catalogue is not touched
    Insertion,  // the rewrite of the catalogue, which keeps its old content
};

// What a scan did. recordProblem tells what the user should know though
// the scan was made (a damaged store moved aside), to be shown as a warning.
struct ScanResult : ScanCounts {
    MaybeError recordProblem;
};

// The file work of a scan: walks the root into a scratch file "tfile.XXXXXX"
// of the work folder, inserts the new mirror first in the catalogue and
// deletes the scratch file, also when something fails. A signal noted by
// the interrupt handlers stops the walk and the insertion. A failure before the insertion
// leaves the catalogue untouched. On failure, failedStep (when given) tells
// which step it was. A cancel stops the walk and skips the insertion: the
// counts come back marked cancelled and the catalogue is untouched. After
// the same change writes the mirror's record (the scan's facts and its
// volume's), its original names and modification times into the store; a
// cancelled or failed scan writes none.
Expected<ScanResult> ScanIntoCatalogue(const ScanRequest& request, ScanStep* failedStep = nullptr);

}  // namespace vdx
