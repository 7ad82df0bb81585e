// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/Error.h"
#include "io/LineWriter.h"
#include "scan/FilePattern.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace vdx {

struct ScanCounts {
    uint64_t recorded = 0;  // entry lines written
    uint64_t bytes = 0;  // the sizes those lines give, added up
    uint64_t skipped = 0;  // folders that could not be read, files whose length could not
    uint64_t skippedFolders = 0;  // of skipped, the folders
    uint64_t folders = 0;  // folders listed, the root included
    uint64_t originalNames = 0;  // entries whose path lost characters in the code page
    bool cancelled = false;  // the walk stopped on request before its end
};

// Called on entering each folder and after every 256 recorded files; the
// callee decides how often it acts. The folder is the file system's path.
using ScanProgress = std::function<void(const ScanCounts& soFar, std::string_view currentFolder)>;

// Called for each folder or file the walk skips, with its path and the
// reason (an errno value), so a caller can name what is missing.
using ScanSkipped = std::function<void(std::string_view path, int errorNumber)>;

// A file as the file system knows it, whatever its name.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
};

struct ExploreOptions {
    FilePattern pattern;
    ScanProgress progress;
    // Never recorded: the scratch file itself when it lies inside the tree.
    std::optional<FileIdentity> leaveOut;
    // Asked right after each progress call, when the user may have asked to
    // stop; true ends the walk there.
    std::function<bool()> cancelled = {};
    ScanSkipped skipped = {};
    // Called for each recorded entry whose path lost characters in the code
    // page: its number among the recorded entries (from 0), its path as
    // recorded (':\folder\name', no size) and as the file system gives it,
    // relative to the root ("folder/name").
    std::function<void(uint64_t entry, std::string_view storedPath, std::string_view originalPath)> lostName =
        {};
    // When given, each recorded entry's modification time (nanoseconds
    // since 1970) is added, in the order of the lines.
    std::vector<int64_t>* times = nullptr;
};

// Walks the tree below root as a drive root and writes one entry line per
// selected file, ':\folder\...\name/size', into scratch: depth first, each
// folder's subfolders and files in byte order of their names, a folder's own
// files after the subtrees of all its subfolders. Every folder is entered
// whatever the pattern, hidden ones included; symbolic links, fifos, sockets
// and devices are left out, and the walk stays on root's file system. A
// folder that cannot be read or a file whose length cannot be read is
// skipped and counted. Only a root that cannot be read gives an Error. A
// cancelled walk returns the counts so far, marked cancelled.
Expected<ScanCounts> DirExplorer(const std::filesystem::path& root, LineWriter& scratch,
                                 const ExploreOptions& options);

// Whether a walk can start at folder: it exists and can be listed now, as a
// drive in its reader with a disc in it can.
bool CanListFolder(const std::filesystem::path& folder);

}  // namespace vdx
