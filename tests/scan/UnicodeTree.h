// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "scan/MirrorInsertion.h"
#include "scan/ScanTrees.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace vdx::testing {

// A tree of names the code page cannot hold, beside ones it can:
// Cyrillic (a folder and a file), CJK, an emoji, a decomposed "å" that
// composes into the code page and a decomposed "ẹ" that does not, a
// backslash, and "a☃" and "a★" beside a literal "a?", all three stored as
// "a?".
inline void MakeUnicodeTree(const std::filesystem::path& root)
{
    MakeFile(root / "Привет" / "Файл.txt", 4);
    MakeFile(root / "Привет" / "plain.txt", 1);
    MakeFile(root / "雪.jpg", 2);
    MakeFile(root / "snö☃.txt", 3);
    MakeFile(root / "😀.png", 5);
    MakeFile(root / "la\u030Age.txt", 6);  // composes into "låge"
    MakeFile(root / "e\u0323.txt", 7);  // "ẹ", which the code page lacks
    MakeFile(root / "x\\y.txt", 8);
    MakeFile(root / "a?", 9);
    MakeFile(root / "a☃", 10);
    MakeFile(root / "a★", 11);
}

// Its section as a scan stores it, in the walk's order.
inline const char* const kUnicodeTreeSection = ":\\??????\\plain.txt/1\r\n"
                                               ":\\??????\\????.txt/4\r\n"
                                               ":\\a?/9\r\n"
                                               ":\\a?/10\r\n"
                                               ":\\a?/11\r\n"
                                               ":\\?.txt/7\r\n"
                                               ":\\l\xE5ge.txt/6\r\n"
                                               ":\\sn\xF6?.txt/3\r\n"
                                               ":\\x-y.txt/8\r\n"
                                               ":\\?.jpg/2\r\n"
                                               ":\\?.png/5\r\n";

// A fresh empty catalogue and the tree beside it, ready to scan.
class UnicodeTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_work);
        MakeUnicodeTree(m_drive);
        WriteLines(m_catalogue, {"/vdx11/", "</end of file/>"});
    }

    Expected<ScanResult> Scan(const std::string& name)
    {
        return ScanIntoCatalogue({m_catalogue, m_drive, name, FilePattern("*.*"), m_work, {}});
    }

    TempDir m_dir;
    std::filesystem::path m_drive = m_dir / "E";
    std::filesystem::path m_work = m_dir / "app";
    std::filesystem::path m_catalogue = m_dir / "disks.bup";
};

}  // namespace vdx::testing
