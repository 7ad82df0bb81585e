// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

namespace vdx::testing {

// A small tmpfs mounted on a folder for one test: a real full or read-only
// disk, or a file system apart from the one around it. Every test that
// mounts one does it here. Mounting needs root (CI runs as root); elsewhere
// the test skips.
class SmallDisk {
public:
    SmallDisk() = default;
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    ~SmallDisk() { unmount(); }

    // Empty string when mounted, else why not.
    std::string mount(const std::filesystem::path& folder, size_t bytes)
    {
        std::filesystem::create_directories(folder);
        const std::string options = "size=" + std::to_string(bytes);
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
            return std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
        m_folder = folder;
        return {};
    }

    void remountReadOnly()
    {
        ASSERT_EQ(::mount("tmpfs", m_folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0)
            << std::strerror(errno);
    }

    void unmount()
    {
        if (!m_folder.empty())
            ::umount2(m_folder.c_str(), MNT_DETACH);
        m_folder.clear();
    }

private:
    std::filesystem::path m_folder;
};

// Takes every free byte of the disk that holds folder.
inline void FillDisk(const std::filesystem::path& folder)
{
    int fd = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    const std::vector<char> block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    // The last page may have taken part of a block.
    while (::write(fd, block.data(), 1) > 0) {
    }
    ::close(fd);
}

// The names in a folder and, one level down, in its sub-folders.
inline std::vector<std::string> NamesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        names.push_back(entry.path().lexically_relative(folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace vdx::testing
