// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "scan/FilePattern.h"

#include <gtest/gtest.h>

namespace vdx {
namespace {

TEST(FilePattern, SelectsByWildcardsWithoutRegardToCase)
{
    struct Case {
        const char* patterns;
        const char* name;
        bool selected;
    } const cases[] = {
        {"*.*", "song.mp3", true},
        {"*.*", "README", true},  // no dot, still every file
        {"*.*", ".hidden", true},
        {"*", "README", true},
        {"*.mp3", "song.mp3", true},
        {"*.mp3", "SONG.MP3", true},
        {"*.MP3", "song.mp3", true},
        {"*.mp3", "song.mp3.bak", false},
        {"*.mp3", "mp3", false},
        {"?.txt", "a.txt", true},
        {"?.txt", "ab.txt", false},
        {"a*b*c", "aXbYbc", true},  // a star gives back what it took
        {"readme.*", "README", true},  // ".*" also selects names without the dot
        {"readme.*", "readme.txt", true},
        {"readme.*", "readme2", false},
        {"*.mp3;*.flac", "a.flac", true},
        {"*.mp3;*.flac", "a.mp3", true},
        {"*.mp3;*.flac", "a.ogg", false},
        {"*.mp3; *.FLAC ", "a.flac", true},  // blanks around a pattern are ignored
        {"*.mp3;;", "a.mp3", true},
        {";", "a.mp3", false},  // no pattern, no file
        {"[a].txt", "[a].txt", true},  // brackets are no wildcard in file names
        {"[a].txt", "a.txt", false},
        {"#.txt", "1.txt", false},
        {"\xE5*", "\xC5SA.txt", true},  // å matches Å in Windows-1252
    };
    for (const Case& c : cases)
        EXPECT_EQ(FilePattern(c.patterns).matches(c.name), c.selected) << c.patterns << " / " << c.name;
}

TEST(FilePattern, KnowsWhenEveryFileIsSelected)
{
    EXPECT_TRUE(FilePattern().selectsEveryFile());
    EXPECT_TRUE(FilePattern("*.mp3;*.*").selectsEveryFile());
    EXPECT_TRUE(FilePattern("**").selectsEveryFile());
    EXPECT_FALSE(FilePattern("*.mp3").selectsEveryFile());
    EXPECT_FALSE(FilePattern("").selectsEveryFile());
}

}  // namespace
}  // namespace vdx
