// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "support/TestFiles.h"

#include <filesystem>
#include <string>

namespace vdx::testing {

// A file of `size` bytes, its folders made as needed.
inline std::filesystem::path MakeFile(const std::filesystem::path& file, size_t size)
{
    std::filesystem::create_directories(file.parent_path());
    return WriteBytes(file, std::string(size, 'x'));
}

// The scanner's worked example: docs\b.txt (10 bytes), docs\old\c.txt (5),
// the empty folder music and a.txt (3) in the root.
inline void MakeScannerExample(const std::filesystem::path& root)
{
    MakeFile(root / "docs" / "b.txt", 10);
    MakeFile(root / "docs" / "old" / "c.txt", 5);
    std::filesystem::create_directories(root / "music");
    MakeFile(root / "a.txt", 3);
}

}  // namespace vdx::testing
