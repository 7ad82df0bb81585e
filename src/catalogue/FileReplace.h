#pragma once

#include "text/Error.h"
#include "text/LineWriter.h"

#include <filesystem>
#include <functional>

namespace vdx {

// Writes the content of a new file. It returns an Error of its own (a
// source that cannot be read) or nothing; write failures are the writer's.
using WriteFileContent = std::function<MaybeError(LineWriter& out)>;

// Replaces target with new content so that at every moment the disk holds
// either the old file or the new one whole: the content is written beside
// the target (its name with ".part", "_2", ... appended), flushed to the
// disk, given the old file's permissions and renamed over the target, and
// the folder is flushed after. On any failure the partial file is deleted
// and an existing target stays as it was.
MaybeError ReplaceFile(const std::filesystem::path& target, const WriteFileContent& write);

// Flushes a folder's entries (new, renamed and deleted names) to the disk.
// Best effort: some file systems refuse, and then there is nothing to do.
void SyncFolder(const std::filesystem::path& folder);

} // namespace vdx
