#pragma once

#include "text/Error.h"
#include "text/LineReader.h"
#include "text/LineWriter.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

namespace vdx {

// Builds the new content of a catalogue from the lines of its backup copy.
// It may throw an Error to break off: the rewrite then restores the catalogue
// and returns that Error.
using WriteNewContent = std::function<void(LineReader& backupCopy, LineWriter& catalogue)>;

// Rewrites a catalogue in place through a backup copy named by the time of
// day in backupFolder. If the copy cannot be made nothing changes; if the
// rewrite fails part-way the catalogue is restored from the copy, and the copy
// is deleted only once the catalogue is whole again. The Error names the file
// and the reason.
// The copy is on the disk (data and name) before the catalogue is changed,
// and the new content is on the disk before the copy is deleted, so a power
// cut leaves the old content whole in one of the two. While the rewrite
// runs it holds a lock on the copy, which tells FindLeftoverBackups that the
// copy is in use.
MaybeError RewriteThroughBackup(const std::filesystem::path& catalogue,
                                const std::filesystem::path& backupFolder,
                                const WriteNewContent& writeNewContent);

// A rewrite that reads the old content once, while the backup copy is made,
// and plans from it what to write.
class RewritePlan {
public:
    virtual ~RewritePlan() = default;
    // Each block of whole lines of the old content (LineReader::nextBlock),
    // in order, with the offset of its first byte.
    virtual void scan(std::string_view block, uint64_t offset) = 0;
    // Asked once the copy is made: false leaves the catalogue as it is.
    virtual bool rewrite() const { return true; }
    // The bytes at the start of the catalogue that stay as they are.
    virtual uint64_t unchangedPrefix() const { return 0; }
    // Writes what follows them, reading the old content from the backup copy.
    virtual MaybeError write(const std::filesystem::path& backupCopy, LineWriter& catalogue) = 0;
};

// The rewrite through a backup copy as above, planned while the copy is
// made. Returns whether the catalogue was rewritten.
Expected<bool> RewriteThroughBackup(const std::filesystem::path& catalogue,
                                    const std::filesystem::path& backupFolder, RewritePlan& plan);

// Creates the empty file that a backup copy goes into: folder / timeText, or,
// when that name is taken (two rewrites in one second, an old leftover),
// timeText with "_2", "_3", ... appended. An existing file is never replaced.
Expected<std::filesystem::path> ReserveBackupName(const std::filesystem::path& folder,
                                                  std::string_view timeText);

// A name a backup copy gets: a time of day ("45296.39", "45296,39",
// "45296"), perhaps with "_2", "_3", ... after it.
bool IsBackupName(std::string_view fileName);

// Backup copies an interrupted rewrite left in folder, sorted by name:
// files with a backup name that hold something and that no running
// rewrite (of this or another instance of the program) holds.
std::vector<std::filesystem::path> FindLeftoverBackups(const std::filesystem::path& folder);

} // namespace vdx
