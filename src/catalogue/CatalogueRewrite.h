#pragma once

#include "text/Error.h"
#include "text/LineReader.h"
#include "text/LineWriter.h"

#include <filesystem>
#include <functional>
#include <string_view>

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
MaybeError RewriteThroughBackup(const std::filesystem::path& catalogue,
                                const std::filesystem::path& backupFolder,
                                const WriteNewContent& writeNewContent);

// Creates the empty file that a backup copy goes into: folder / timeText, or,
// when that name is taken (two rewrites in one second, an old leftover),
// timeText with "_2", "_3", ... appended. An existing file is never replaced.
Expected<std::filesystem::path> ReserveBackupName(const std::filesystem::path& folder,
                                                  std::string_view timeText);

} // namespace vdx
