// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "scan/MirrorInsertion.h"

#include "catalogue/CatalogueFormat.h"
#include "io/Interrupts.h"
#include "io/LineReader.h"
#include "io/LineWriter.h"
#include "io/WorkFiles.h"
#include "scan/ScanRecord.h"
#include "text/CodePage.h"

#include <sys/stat.h>
#include <unordered_map>
#include <vector>

namespace vdx {

// scratchLines is read from wherever it stands, so the caller must have put it at its start.
MaybeError InsertMirror(const std::filesystem::path& catalogue, LineReader& scratchLines,
                        std::string_view mirrorName, const ChangeSettings& settings,
                        const MakeSectionFacts& makeFacts, std::optional<SectionDigest> digest,
                        MaybeError* notice)
{
    FileChange change;
    change.target = catalogue;
    change.mustExist = true;
    change.readsOldContent = true;
    change.settings = settings;
    // notice is captured as a plain pointer and may be null, hence the test inside. It must stay
    // valid until CommitFileChange below has returned.
    AddStoreSteps(change,
                  {catalogue, std::string(mirrorName), digest, makeFacts, [notice](const Error& told) {
                       if (notice)
                           *notice = told;
                   }});
    // The callback writes the new content from top to bottom: magic line, new header, scratch
    // lines, old sections. Returning an error from it, as for a failed scratch read, makes the
    // commit fail instead of keeping a cut-off section.
    Expected<bool> inserted =
        CommitFileChange(change, [&](LineReader* oldContent, LineWriter& out) -> MaybeError {
            out.writeLine(kMagicLine);
            out.writeLine(HeaderOf(mirrorName));
            std::string_view line;
            while (scratchLines.next(line))
                out.writeLine(line);
            if (scratchLines.error())
                return scratchLines.error();
            // An empty old catalogue gives no first line, so nothing is copied after the new
            // section.
            if (oldContent->next(line)) {  // the old magic line, not examined
                while (oldContent->next(line))
                    out.writeLine(line);
            }
            return std::nullopt;
        });
    return inserted ? MaybeError() : MaybeError(inserted.error());
}

namespace {

// The occurrence of each entry that lost characters among the walk's
// entries with its stored path, which may come before or after it and keep
// their names ("a?" itself beside "a☃"): one more reading of the walk's
// lines, made only when some name needed its original.
MaybeError CountOccurrences(const WorkFile& scratchFile, const std::vector<uint64_t>& entries,
                            OriginalNames& originals)
{
    // The keys are views into the stored strings of originals. They stay valid because the loop
    // below changes only occurrence and never adds or removes an element.
    std::unordered_map<std::string_view, uint32_t> seen;
    // Entries that share a stored path share one counter, since emplace leaves an existing key
    // alone.
    for (const OriginalName& name : originals)
        seen.emplace(name.stored, 0);
    LineReader lines;
    if (MaybeError error = lines.readFromStart(scratchFile.descriptor(), scratchFile.path()))
        return error;
    std::string_view line;
    // next indexes entries and originals together, which works because both were filled in the
    // same callback and entries rises with the walk. The loop ends as soon as the last wanted
    // entry has been numbered.
    size_t next = 0;
    for (uint64_t entry = 0; lines.next(line) && next < entries.size(); ++entry) {
        const auto at = seen.find(FirstField(line));
        if (at == seen.end())
            continue;
        // Every line with a wanted path counts, also one that kept its name. If "a?" stands at
        // entries 4 and 7 and only 7 lost characters, entry 4 takes occurrence 0 and entry 7 is
        // stored with 1.
        const uint32_t occurrence = at->second++;
        if (entries[next] == entry)
            originals[next++].occurrence = occurrence;
    }
    if (lines.error())
        return lines.error();
    return std::nullopt;
}

}  // namespace

Expected<ScanCounts> WalkIntoWorkFile(const std::filesystem::path& root, const WorkFile& scratchFile,
                                      const FilePattern& pattern, const ScanProgress& progress,
                                      const std::function<bool()>& cancelled, const ScanSkipped& skipped,
                                      OriginalNames* originals, std::vector<int64_t>* times)
{
    // The writer works on a duplicate descriptor, so closing it below leaves scratchFile's own
    // open for the later readings.
    LineWriter scratch;
    if (MaybeError error = scratch.attach(scratchFile.duplicate(), scratchFile.path()))
        return *error;
    struct stat info {};
    ::fstat(scratchFile.descriptor(), &info);
    ExploreOptions options{pattern, progress, FileIdentity{info.st_dev, info.st_ino}, cancelled, skipped};
    options.times = times;
    if (times)
        times->clear();
    std::vector<uint64_t> entries;  // beside originals, each one's number in the walk
    if (originals) {
        originals->clear();
        // Both lists grow in step, one element each per call, as CountOccurrences needs. The
        // occurrence of 0 is only a start value until that second reading sets it.
        options.lostName = [&](uint64_t entry, std::string_view stored, std::string_view original) {
            entries.push_back(entry);
            originals->push_back({std::string(stored), 0, std::string(original)});
        };
    }
    Expected<ScanCounts> counts = DirExplorer(root, scratch, options);
    // Closed before anything reads the file again, so that buffered lines are in it, and also when
    // the walk failed. The walk's own error is then reported ahead of one from closing.
    MaybeError closeError = scratch.close();
    if (!counts)
        return counts;
    if (closeError)
        return *closeError;
    // A cancelled walk skips this reading, so its originals keep occurrence 0 and are not fit for
    // the store.
    if (originals && !originals->empty() && !counts->cancelled)
        if (MaybeError error = CountOccurrences(scratchFile, entries, *originals))
            return *error;
    // A cancel that came in with the walk's last progress call still counts.
    if (!counts->cancelled && cancelled && cancelled())
        counts->cancelled = true;
    return counts;
}

// Shared by the scan and the update, so both resolve an empty folder in the same way.
Expected<std::filesystem::path> WorkFolderOr(const std::filesystem::path& workFolder)
{
    if (!workFolder.empty())
        return workFolder;
    return PrivateWorkFolder();
}

Expected<ScanResult> ScanIntoCatalogue(const ScanRequest& request, ScanStep* failedStep)
{
    ScanFacts facts;
    facts.started = QDateTime::currentDateTimeUtc();
    ScanStep ignored;
    // Always bound to something, so the steps below can be set without testing failedStep for
    // null.
    ScanStep& step = failedStep ? *failedStep : ignored;
    step = ScanStep::Walk;
    ChangeScope scope;  // a signal stops the walk too
    Expected<std::filesystem::path> workFolder = WorkFolderOr(request.workFolder);
    if (!workFolder)
        return workFolder.error();
    Expected<WorkFile> created = WorkFile::Create(*workFolder, "tfile.");
    if (!created)
        return created.error();
    // Owned by this function until it returns, as the file is read twice more after the walk: for
    // the digest and for the insertion.
    const WorkFile scratchFile = std::move(*created);

    Expected<ScanCounts> counts =
        WalkIntoWorkFile(request.root, scratchFile, request.pattern, request.progress, request.cancelled,
                         request.skipped, &facts.originalNames, &facts.times);
    if (!counts)
        return counts.error();
    facts.ended = QDateTime::currentDateTimeUtc();
    ScanResult result{*counts, std::nullopt};
    if (result.cancelled)
        return result;  // the scratch file goes with scratchFile

    // Set before the digest is made, so a failure to reread the scratch file is already reported
    // as Insertion, though the catalogue has not been opened for change yet.
    step = ScanStep::Insertion;
    // With an error code, absolute() does not throw when the current folder cannot be found; it
    // gives an empty path and the scan goes on. Otherwise "/mnt/a/../b" is recorded as "/mnt/b".
    std::error_code noCurrentFolder;
    facts.root = std::filesystem::absolute(request.root, noCurrentFolder).lexically_normal();
    facts.filePattern = DecodeCp1252(request.pattern.text());
    facts.counts = result;
    facts.fullName = request.fullName;
    LineReader lines;
    if (MaybeError error = lines.readFromStart(scratchFile.descriptor(), scratchFile.path()))
        return *error;
    // The digest covers the same header and lines that InsertMirror will write, which ties the
    // stored facts to this section.
    Expected<SectionDigest> digest = DigestOfNewSection(HeaderOf(request.mirrorName), lines);
    if (!digest)
        return digest.error();
    // Making the digest used up the reader. Without going back to the start, InsertMirror would
    // write the header with no entries below it.
    if (MaybeError error = lines.readFromStart(scratchFile.descriptor(), scratchFile.path()))
        return *error;
    ChangeSettings settings;
    settings.workFolder = *workFolder;
    // Holds facts by reference, so it may be called only while this function runs; InsertMirror
    // commits before it returns.
    const auto makeFacts = [&facts](const SectionFacts* previous) { return FactsOfScan(facts, previous); };
    if (MaybeError error = InsertMirror(request.catalogue, lines, request.mirrorName, settings, makeFacts,
                                        *digest, &result.recordProblem))
        return *error;
    return result;
}

}  // namespace vdx
