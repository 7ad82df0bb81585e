// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/Error.h"
#include "io/LineReader.h"
#include "io/LineWriter.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace vdx {

// How a change of a file the user owns is made. Every such change (a scan's
// insertion, a removal, New, a conversion, a list export) goes through
// CommitFileChange, so that:
// - at every moment the file on disk holds its old content or its new
//   content, whole;
// - one change of a file runs at a time, in this process or any other,
//   while readers are never held up;
// - scratch and backup files are the user's own, in PrivateWorkFolder().
struct ChangeSettings {
    // How long a change waits for another change of the file to finish.
    std::chrono::milliseconds lockWait{2000};
    // Where a backup copy goes when the file must be rewritten in place;
    // empty: PrivateWorkFolder().
    std::filesystem::path workFolder;
};

struct FileChange {
    std::filesystem::path target;  // a symbolic link is followed to its file
    bool mustExist = false;  // a change of what is there (insertion, removal)
    bool readsOldContent = false;  // the new content is built from the old
    ChangeSettings settings;
    // What changes with the file under its lock (the catalogue's store):
    // beforeWrite runs before the first byte of the new content is written,
    // given the old content from its first line and the file's status (both
    // null for a new file); its failure leaves the file as it is. afterCommit
    // runs once the new content is on the disk, or once the old content is
    // whole again after the writing failed (not where only a backup copy
    // holds it).
    std::function<MaybeError(LineReader* oldContent, const struct stat* oldInfo)> beforeWrite;
    std::function<void()> afterCommit;
};

// Writes the new content. oldContent is the old content from its first line
// (null unless readsOldContent). Write failures are the writer's; the
// function returns an Error of its own (a source that cannot be read).
using WriteNewContent = std::function<MaybeError(LineReader* oldContent, LineWriter& out)>;
// Looks at the old content before anything is written: false leaves the
// file as it is.
using DecideChange = std::function<Expected<bool>(LineReader& oldContent)>;

// Makes the change. Returns whether the file was changed (false only when
// decide said so). On failure, including a signal noted by the interrupt
// handlers, the file keeps its old content and the Error says so.
//
// The usual way: the new content is written into a new file beside the
// target (".NAME.vdx-XXXXXX", mode 0600), flushed to the disk, given the
// target's mode, owner (when running as root) and extended attributes, and
// renamed over the target; then the folder is flushed. Where a rename would
// change what the user has (a file with more than one name, an owner or
// group the program cannot give, a folder it cannot write, attributes it
// cannot copy), the file is rewritten in place instead: first a complete,
// flushed backup copy goes to the work folder with a record of which file
// it belongs to, then the file is emptied and written, and the copy is
// deleted once the new content is on the disk. A copy that stays behind
// (the program was killed) is found by FindLeftoverBackups.
Expected<bool> CommitFileChange(const FileChange& change, const WriteNewContent& write,
                                const DecideChange& decide = {});

// The whole new content of target from write, as New, the converter and the
// list export make it.
using WriteFileContent = std::function<MaybeError(LineWriter& out)>;
// prepare may add to the change what changes with the file (its store).
MaybeError ReplaceFile(const std::filesystem::path& target, const WriteFileContent& write,
                       const std::function<void(FileChange&)>& prepare = {});

// A backup copy an interrupted in-place rewrite left in the work folder,
// with the file it is a copy of (empty when that was not recorded).
struct LeftoverBackup {
    std::filesystem::path copy;
    std::filesystem::path original;
};

// The leftover backup copies in workFolder, sorted by name; copies that a
// running change holds are not leftovers. Also deletes what an interrupted
// run left that never holds the only copy of anything: scratch files,
// backup copies not yet complete, records without their copy.
std::vector<LeftoverBackup> FindLeftoverBackups(const std::filesystem::path& workFolder);

// A name a backup copy gets: a time of day ("45296.39", "45296,39",
// "45296"), perhaps with "_2", "_3", ... after it.
bool IsBackupName(std::string_view fileName);

// Flushes a folder's entries (new, renamed and deleted names) to the disk.
// Best effort: some file systems refuse, and then there is nothing to do.
void SyncFolder(const std::filesystem::path& folder);

}  // namespace vdx
