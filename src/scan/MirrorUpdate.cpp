// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "scan/MirrorUpdate.h"

#include "catalogue/CatalogueFormat.h"
#include "catalogue/CatalogueStore.h"
#include "catalogue/MirrorSection.h"
#include "io/Interrupts.h"
#include "io/LineBlock.h"
#include "io/LineReader.h"
#include "scan/MirrorInsertion.h"
#include "scan/ScanRecord.h"
#include "text/CodePage.h"

#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <vector>

namespace vdx {

namespace {

std::string Quoted(const std::filesystem::path& file)
{
    return "\"" + file.string() + "\"";
}

Expected<EntryLines> ReadSection(const std::filesystem::path& catalogue, const std::string& mirrorName)
{
    EntryLines lines;
    Expected<bool> found = ReadSectionLines(catalogue, mirrorName, lines);
    if (!found)
        return found.error();
    if (!*found) {
        std::string name;
        AppendCp1252AsUtf8(mirrorName, name);
        return Error{"Cannot update the mirror \"" + name + "\" of " + Quoted(catalogue) +
                         ": the catalogue has no mirror of that name",
                     Error::Kind::NotFound};
    }
    return lines;
}

Expected<EntryLines> ReadScratch(const WorkFile& scratch)
{
    LineReader reader;
    if (MaybeError error = reader.readFromStart(scratch.descriptor(), scratch.path()))
        return *error;
    EntryLines lines;
    struct stat info {};
    if (::fstat(scratch.descriptor(), &info) == 0)
        lines.reserve(size_t(info.st_size));
    std::string_view block;
    while (reader.nextBlock(block))
        lines.addBlock(block);
    if (reader.error())
        return *reader.error();
    return lines;
}

// The old paths in a flat open-addressed table, each with its later
// namesakes chained behind it, so every walked path finds its match in one
// look. A node per path (a hash map's) was most of the update's fresh memory.
class OldPaths {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    explicit OldPaths(const EntryLines& lines) : m_lines(lines), m_nextOf(lines.size(), kNone)
    {
        size_t slots = 16;
        while (slots < lines.size() + lines.size() / 2)
            slots *= 2;
        m_slots.assign(slots, Slot{});
        m_mask = slots - 1;
        // From the last to the first, so each chain runs in the section's order.
        for (size_t i = lines.size(); i-- > 0;) {
            Slot& slot = find(lines.path(i));
            if (slot.key != kNone)
                m_nextOf[i] = slot.first;
            else
                slot.key = uint32_t(i);
            slot.first = uint32_t(i);
        }
    }

    // The first old entry of this path not yet taken, now taken; kNone
    // when there is none left.
    uint32_t take(std::string_view path)
    {
        Slot& slot = find(path);
        if (slot.key == kNone || slot.first == kNone)
            return kNone;
        const uint32_t taken = slot.first;
        slot.first = m_nextOf[taken];
        m_nextOf[taken] = kTaken;
        return taken;
    }

    bool matched(size_t index) const { return m_nextOf[index] == kTaken; }

private:
    static constexpr uint32_t kTaken = UINT32_MAX - 1;
    struct Slot {
        uint32_t key = kNone;  // an old entry of the slot's path; kNone for a free slot
        uint32_t first = kNone;  // the first of its entries not taken yet
        uint32_t tag = 0;  // bits of the path's hash, to pass over most other paths unread
    };

    // The slot of the path, or the free slot where it would go.
    Slot& find(std::string_view path)
    {
        const size_t hash = std::hash<std::string_view>{}(path);
        const auto tag = uint32_t(uint64_t(hash) >> 32);
        for (size_t at = hash & m_mask;; at = (at + 1) & m_mask) {
            Slot& slot = m_slots[at];
            if (slot.key == kNone) {
                slot.tag = tag;  // for the path that may fill it; a free slot's tag is not read
                return slot;
            }
            if (slot.tag == tag && m_lines.path(slot.key) == path)
                return slot;
        }
    }

    const EntryLines& m_lines;
    std::vector<uint32_t> m_nextOf;
    std::vector<Slot> m_slots;
    size_t m_mask = 0;
};

}  // namespace

std::string ChangeLine(const EntryChange& change)
{
    std::string line;
    switch (change.kind) {
    case ChangeKind::Added:
        line.append("+ ").append(change.path).append(" ").append(change.newSize);
        break;
    case ChangeKind::Removed:
        line.append("- ").append(change.path).append(" ").append(change.oldSize);
        break;
    case ChangeKind::Resized:
    case ChangeKind::Retimed:
        line.append("~ ")
            .append(change.path)
            .append(" ")
            .append(change.oldSize)
            .append(" ")
            .append(change.newSize);
        break;
    }
    return line;
}

EntryChange PreparedUpdate::change(size_t index) const
{
    const StoredChange& stored = m_changes[index];
    const std::string_view texts(m_changeTexts);
    const std::string_view path = texts.substr(stored.offset, stored.pathLength);
    const std::string_view oldSize = texts.substr(stored.offset + stored.pathLength, stored.oldSizeLength);
    const std::string_view newSize =
        texts.substr(stored.offset + stored.pathLength + stored.oldSizeLength, stored.newSizeLength);
    return {stored.kind, path, oldSize, newSize, stored.oldTime, stored.newTime};
}

void PreparedUpdate::addChange(ChangeKind kind, std::string_view path, std::string_view oldSize,
                               std::string_view newSize, int64_t oldTime, int64_t newTime)
{
    m_changes.push_back(StoredChange{m_changeTexts.size(), uint32_t(path.size()), uint32_t(oldSize.size()),
                                     uint32_t(newSize.size()), kind, oldTime, newTime});
    m_changeTexts.append(path).append(oldSize).append(newSize);
}

Expected<PreparedUpdate::FileState> PreparedUpdate::StateOf(const std::filesystem::path& file)
{
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0)
        return FileError("read", file.string(), errno);
    return FileState{uint64_t(info.st_dev), uint64_t(info.st_ino), int64_t(info.st_size),
                     int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

Expected<PreparedUpdate> PrepareMirrorUpdate(const UpdateRequest& request)
{
    ChangeScope scope;  // a signal stops the walk too
    PreparedUpdate update;
    update.m_catalogue = request.catalogue;
    update.m_root = request.root;
    update.m_mirrorName = request.mirrorName;
    update.m_filePattern =
        request.filePattern.trimmed().isEmpty() ? QStringLiteral("*.*") : request.filePattern;

    // The section is read first: a name the catalogue lacks costs no walk,
    // and any change of the catalogue after this read refuses the commit.
    Expected<PreparedUpdate::FileState> before = PreparedUpdate::StateOf(request.catalogue);
    if (!before)
        return before.error();
    Expected<EntryLines> section = ReadSection(request.catalogue, request.mirrorName);
    if (!section)
        return section.error();
    // Read while the catalogue is known unchanged; bound to the section's
    // bytes, and one for each of its lines, or not used.
    std::vector<int64_t> oldTimes = LoadMirrorTimes(request.catalogue, request.mirrorName);
    if (oldTimes.size() != section->size())
        oldTimes.clear();
    Expected<PreparedUpdate::FileState> after = PreparedUpdate::StateOf(request.catalogue);
    if (!after)
        return after.error();
    if (!(*after == *before))
        return Error{"Cannot update a mirror of " + Quoted(request.catalogue) +
                     ": the catalogue changed while it was read. Try again."};
    update.m_catalogueState = *before;

    Expected<std::filesystem::path> workFolder = WorkFolderOr(request.workFolder);
    if (!workFolder)
        return workFolder.error();
    update.m_workFolder = *workFolder;
    Expected<WorkFile> created = WorkFile::Create(*workFolder, "tfile.");
    if (!created)
        return created.error();
    update.m_scratch = std::move(*created);

    update.m_started = QDateTime::currentDateTimeUtc();
    Expected<ScanCounts> counts = WalkIntoWorkFile(
        request.root, update.m_scratch, FilePattern(EncodeCp1252(update.m_filePattern)), request.progress,
        request.cancelled, request.skipped, &update.m_originalNames, &update.m_times);
    update.m_ended = QDateTime::currentDateTimeUtc();
    if (!counts)
        return counts.error();  // the scratch file goes with update
    update.m_counts = *counts;
    if (counts->cancelled) {
        update.discard();
        return update;
    }

    Expected<EntryLines> walked = ReadScratch(update.m_scratch);
    if (!walked)
        return walked.error();
    EntryLines& now = *walked;
    EntryLines& was = *section;
    const std::vector<int64_t>& newTimes = update.m_times;
    const auto oldTime = [&oldTimes](size_t i) { return i < oldTimes.size() ? oldTimes[i] : kNoTime; };
    const auto newTime = [&newTimes](size_t j) { return j < newTimes.size() ? newTimes[j] : kNoTime; };
    OldPaths old(was);
    // Added, resized and retimed files in the walk's order, then the removed
    // ones in the section's order.
    for (size_t j = 0; j < now.size(); ++j) {
        const uint32_t i = old.take(now.path(j));
        if (i == OldPaths::kNone) {
            update.addChange(ChangeKind::Added, now.path(j), {}, now.fileSize(j), kNoTime, newTime(j));
            ++update.m_changeCounts.added;
            continue;
        }
        if (was.fileSize(i) != now.fileSize(j)) {
            update.addChange(ChangeKind::Resized, now.path(j), was.fileSize(i), now.fileSize(j), oldTime(i),
                             newTime(j));
            ++update.m_changeCounts.resized;
        } else if (oldTime(i) != kNoTime && newTime(j) != kNoTime && oldTime(i) != newTime(j)) {
            // Rewritten in place at its old size: only its time tells.
            update.addChange(ChangeKind::Retimed, now.path(j), was.fileSize(i), now.fileSize(j), oldTime(i),
                             newTime(j));
            ++update.m_changeCounts.retimed;
        }
    }
    for (size_t i = 0; i < was.size(); ++i) {
        if (!old.matched(i)) {
            update.addChange(ChangeKind::Removed, was.path(i), was.fileSize(i), {}, oldTime(i), kNoTime);
            ++update.m_changeCounts.removed;
        }
    }
    return update;
}

Expected<UpdateOutcome> PreparedUpdate::commit(const ChangeSettings& given)
{
    if (cancelled() || m_scratch.descriptor() < 0)
        return Error{"Cannot update a mirror of " + Quoted(m_catalogue) + ": there is no walk to write"};
    ChangeScope scope;
    ChangeSettings settings = given;
    if (settings.workFolder.empty())
        settings.workFolder = m_workFolder;
    FileChange change;
    change.target = m_catalogue;
    change.mustExist = true;
    change.readsOldContent = true;
    change.settings = settings;
    // Under the change's lock: nothing else can change the file from here
    // to the rename, so what was compared is what is replaced.
    const DecideChange unchangedSincePrepared = [this](LineReader&) -> Expected<bool> {
        Expected<FileState> now = StateOf(m_catalogue);
        if (!now)
            return now.error();
        if (!(*now == m_catalogueState))
            return Error{"Cannot update a mirror of " + Quoted(m_catalogue) +
                         ": the catalogue changed after the mirror was compared with its folder. "
                         "Update the mirror again"};
        return true;
    };
    const std::string header = HeaderOf(m_mirrorName);
    UpdateOutcome outcome;
    ScanFacts facts{m_root, m_filePattern, m_started, m_ended, m_counts, m_originalNames, m_times, {}};
    {
        LineReader scratchLines;
        if (MaybeError error = scratchLines.readFromStart(m_scratch.descriptor(), m_scratch.path()))
            return *error;
        Expected<SectionDigest> digest = DigestOfNewSection(header, scratchLines);
        if (!digest)
            return digest.error();
        AddStoreSteps(change,
                      {m_catalogue, m_mirrorName, *digest,
                       [&facts](const SectionFacts* previous) { return FactsOfScan(facts, previous); },
                       [&outcome](const Error& told) { outcome.recordProblem = told; }});
    }
    Expected<bool> written = CommitFileChange(
        change,
        [&](LineReader* oldContent, LineWriter& out) -> MaybeError {
            LineReader scratchLines;
            if (MaybeError error = scratchLines.readFromStart(m_scratch.descriptor(), m_scratch.path()))
                return error;
            SectionParts parts;
            parts.outside = [&out](std::string_view bytes) { out.write(bytes); };
            parts.header = [&](std::string_view line) {
                out.writeLine(line);
                // The walk wrote whole lines ending in CR LF, so they go as they are.
                std::string_view block;
                while (scratchLines.nextBlock(block))
                    out.write(block);
            };
            Expected<bool> found = PassSection(*oldContent, header, parts);
            if (!found)
                return found.error();
            if (scratchLines.error())
                return scratchLines.error();
            if (!*found)
                return Error{"Cannot update a mirror of " + Quoted(m_catalogue) +
                             ": the mirror is no longer in the catalogue"};
            return std::nullopt;
        },
        unchangedSincePrepared);
    m_scratch.remove();
    if (!written)
        return written.error();

    return outcome;
}

void PreparedUpdate::discard()
{
    m_scratch.remove();
}

}  // namespace vdx
