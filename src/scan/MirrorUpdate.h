// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "catalogue/CatalogueStore.h"
#include "catalogue/OriginalNames.h"
#include "common/Error.h"
#include "io/FileCommit.h"
#include "io/WorkFiles.h"
#include "scan/DirExplorer.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vdx {

struct UpdateRequest {
    std::filesystem::path catalogue;
    std::string mirrorName;  // code-page bytes
    std::filesystem::path root;  // walked as the drive root
    // The file types to record, as the mirror's record names them; empty
    // records every file.
    QString filePattern;
    std::filesystem::path workFolder;  // scratch file and backup copy; empty: PrivateWorkFolder()
    ScanProgress progress;
    std::function<bool()> cancelled = {};
    ScanSkipped skipped = {};  // told each path the walk skips
};

// Retimed: the same size, another modification time (known on both sides).
enum class ChangeKind : uint8_t { Added, Removed, Resized, Retimed };

// One file that differs between the mirror's section and the tree now.
// Texts are code-page bytes as the catalogue has them; a size is empty
// where that side has no file. Times are nanoseconds since 1970, kNoTime
// where that side has no file or the store no time for it.
struct EntryChange {
    ChangeKind kind;
    std::string_view path;  // ":\folder\name"
    std::string_view oldSize;
    std::string_view newSize;
    int64_t oldTime = kNoTime;
    int64_t newTime = kNoTime;
};

// "+ PATH SIZE", "- PATH SIZE" or "~ PATH OLD NEW" (resized or retimed),
// in code-page bytes.
std::string ChangeLine(const EntryChange& change);

struct ChangeCounts {
    uint64_t added = 0;
    uint64_t removed = 0;
    uint64_t resized = 0;
    uint64_t retimed = 0;
};

// What an update committed, beside the catalogue itself.
struct UpdateOutcome {
    // The store could not be refreshed; the catalogue was. The store
    // changes with the catalogue now, so this stays empty; kept for the
    // callers' warnings.
    MaybeError recordProblem;
};

// A rescan of one mirror, walked and compared but not yet written: the
// tree's lines wait in a scratch file of the work folder, which goes when
// the update is committed, discarded or destroyed.
class PreparedUpdate {
public:
    PreparedUpdate() = default;
    PreparedUpdate(PreparedUpdate&&) = default;
    PreparedUpdate& operator=(PreparedUpdate&&) = default;

    // The walk was cancelled: there is nothing to commit.
    bool cancelled() const { return m_counts.cancelled; }
    const ScanCounts& scanCounts() const { return m_counts; }
    const ChangeCounts& counts() const { return m_changeCounts; }
    const std::string& mirrorName() const { return m_mirrorName; }

    // The changes: files added, resized and retimed in the order the walk
    // met them, then those removed in the section's order.
    size_t changeCount() const { return m_changes.size(); }
    EntryChange change(size_t index) const;

    // Replaces the lines of the mirror's section by the walk's lines, in
    // one change of the catalogue: the magic line, the other sections in
    // their order and anything after the end line stay as they are. Refused,
    // with the catalogue untouched, when the catalogue changed since the
    // update was prepared. The same change refreshes the mirror's facts in
    // the store, keeping its note and location. The scratch file goes
    // either way.
    Expected<UpdateOutcome> commit(const ChangeSettings& settings = {});

    // Deletes the scratch file; nothing else changes.
    void discard();

private:
    friend Expected<PreparedUpdate> PrepareMirrorUpdate(const UpdateRequest& request);

    // A change as kept: its texts in one block, one after the other.
    struct StoredChange {
        uint64_t offset;
        uint32_t pathLength;
        uint32_t oldSizeLength;
        uint32_t newSizeLength;
        ChangeKind kind;
        int64_t oldTime;
        int64_t newTime;
    };
    void addChange(ChangeKind kind, std::string_view path, std::string_view oldSize, std::string_view newSize,
                   int64_t oldTime, int64_t newTime);

    // What identifies the catalogue's content as it was read.
    struct FileState {
        uint64_t device = 0;
        uint64_t inode = 0;
        int64_t size = -1;
        int64_t timeNs = 0;
        bool operator==(const FileState& other) const
        {
            return device == other.device && inode == other.inode && size == other.size &&
                timeNs == other.timeNs;
        }
    };
    static Expected<FileState> StateOf(const std::filesystem::path& file);

    std::filesystem::path m_catalogue;
    std::filesystem::path m_root;
    std::filesystem::path m_workFolder;
    std::string m_mirrorName;
    QString m_filePattern;
    QDateTime m_started;
    QDateTime m_ended;
    ScanCounts m_counts;
    OriginalNames m_originalNames;
    std::vector<int64_t> m_times;
    FileState m_catalogueState;
    WorkFile m_scratch;
    std::string m_changeTexts;
    std::vector<StoredChange> m_changes;
    ChangeCounts m_changeCounts;
};

// Walks the root into a scratch file as a scan does, with the same order
// and rules and the file types the request names ("*.*" when none), reads
// the mirror's section (the first one of that name before the end line,
// the one the tree shows) and compares the two: files added, removed,
// changed in size, and of the same size with another modification time
// where the store holds the section's times. A cancelled walk comes back
// marked cancelled with its scratch file gone. A catalogue without that
// mirror gives an Error.
Expected<PreparedUpdate> PrepareMirrorUpdate(const UpdateRequest& request);

}  // namespace vdx
