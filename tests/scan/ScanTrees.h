// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "scan/MirrorInsertion.h"
#include "support/TestFiles.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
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

// 2026-12-16T09:10:28Z in nanoseconds since 1970, and a time of it plus
// some seconds and nanoseconds, as a scan records them.
constexpr int64_t kSomeTime = int64_t(1797412228) * 1000000000;
constexpr int64_t SomeTimeAfter(int64_t seconds, int64_t nanoseconds = 0)
{
    return kSomeTime + seconds * 1000000000 + nanoseconds;
}

// Sets a file's modification time (nanoseconds since 1970), as a program
// that changed it would; the test fails when it cannot.
inline void SetModificationTime(const std::filesystem::path& file, int64_t nanoseconds)
{
    const struct timespec times[2] = {{0, UTIME_OMIT}, {nanoseconds / 1000000000, nanoseconds % 1000000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << file;
}

// The same time for every file below root, so a scan of it records known times.
inline void SetEveryModificationTime(const std::filesystem::path& root, int64_t nanoseconds)
{
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            SetModificationTime(entry.path(), nanoseconds);
}

// Scans root into the catalogue as its newest mirror, as the wizard does,
// so the store holds the files' times; the test fails when it cannot.
inline void ScanAsMirror(const std::filesystem::path& catalogue, const std::filesystem::path& root,
                         const std::string& name, const std::filesystem::path& workFolder)
{
    ScanRequest request;
    request.catalogue = catalogue;
    request.root = root;
    request.mirrorName = name;
    request.workFolder = workFolder;
    std::filesystem::create_directories(workFolder);
    Expected<ScanResult> scanned = ScanIntoCatalogue(request);
    ASSERT_TRUE(scanned) << scanned.error().message;
    ASSERT_FALSE(scanned->recordProblem) << scanned->recordProblem->message;
}

}  // namespace vdx::testing
