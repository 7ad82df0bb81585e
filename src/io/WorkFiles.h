// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/Error.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vdx {

// The user's own folder for scratch files and backup copies:
// $XDG_STATE_HOME/vellumdex, by default ~/.local/state/vellumdex. It is made
// with mode 0700 when missing; a folder that others may write to is closed
// to them again, and one that is a symbolic link or belongs to another user
// is refused.
Expected<std::filesystem::path> PrivateWorkFolder();

// A file made for one run of a command: created exclusively (never an
// existing file, never through a symbolic link) with mode 0600, locked for
// as long as it is open, and used only through its descriptor, never opened
// again by name. Deleted when the object goes unless it was kept.
class WorkFile {
public:
    WorkFile() = default;
    WorkFile(WorkFile&& other) noexcept;
    WorkFile& operator=(WorkFile&& other) noexcept;
    WorkFile(const WorkFile&) = delete;
    WorkFile& operator=(const WorkFile&) = delete;
    ~WorkFile();

    // In folder, named prefix, six random letters and digits, and suffix.
    static Expected<WorkFile> Create(const std::filesystem::path& folder, const std::string& prefix,
                                     const std::string& suffix = "");

    int descriptor() const { return m_fd; }
    const std::filesystem::path& path() const { return m_path; }
    // Another descriptor of the same open file, for a reader or writer to
    // own; it shares the file position.
    int duplicate() const;

    // Gives the file a new name in the same folder; an existing file of
    // that name is never replaced (EEXIST).
    MaybeError renameTo(const std::filesystem::path& newPath);
    // The name is the file's for good now (it replaced a target).
    void release();
    // Deletes the file now.
    void remove();

private:
    int m_fd = -1;
    std::filesystem::path m_path;
};

// Whether a running program holds the file (the lock of an open WorkFile).
// A file that cannot be opened counts as held.
bool HeldByARun(const std::filesystem::path& file);

// Deletes what an interrupted run left in folder: regular files of this
// user whose names pass isLeftover and that no running program holds.
void RemoveLeftoverWorkFiles(const std::filesystem::path& folder,
                             const std::function<bool(const std::string& fileName)>& isLeftover);

// The same for a name the caller gives: an unheld file of this user.
void RemoveLeftoverWorkFile(const std::filesystem::path& file);

}  // namespace vdx
