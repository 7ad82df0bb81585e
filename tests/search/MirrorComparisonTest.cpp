// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "search/MirrorComparison.h"

#include "catalogue/OriginalNames.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vdx {
namespace {

using vdx::testing::TempDir;
using vdx::testing::WriteLines;

std::vector<std::string> LinesOf(const MirrorComparison& comparison)
{
    std::vector<std::string> lines;
    for (size_t i = 0; i < comparison.size(); ++i)
        lines.push_back(DifferenceLine(comparison.difference(i)));
    return lines;
}

// Two mirrors compared one way, and the lines that gives.
struct ComparisonCase {
    const char* a;
    const char* b;
    MatchBy by;
    std::vector<std::string> lines;
};

// "Old" is a drive, "Backup" a copy of it in which one file moved to
// another folder, one was changed and one was lost; a second section named
// "Old" stands after them and is not read.
class MirrorComparisonTest : public ::testing::Test {
protected:
    TempDir dir;
    std::filesystem::path catalogue =
        WriteLines(dir / "c.bup",
                   {"/vdx11/", "<Old>", ":\\docs\\a.txt/10", ":\\docs\\b.txt/20", ":\\music\\song.mp3/4000",
                    ":\\lost.txt/5", "<Backup>", ":\\docs\\b.txt/21", ":\\archive\\song.mp3/4000",
                    ":\\docs\\a.txt/10", ":\\new.txt/7", "<Old>", ":\\hidden.txt/1", "</end of file/>"});
};

TEST_F(MirrorComparisonTest, ByPathListsEachSideAndResizedFiles)
{
    Expected<MirrorComparison> compared = CompareMirrors(catalogue, "Old", "Backup", MatchBy::Path);
    ASSERT_TRUE(compared) << compared.error().message;
    EXPECT_EQ(LinesOf(*compared),
              (std::vector<std::string>{"~ :\\docs\\b.txt 20 21", "< :\\music\\song.mp3 4000",
                                        "< :\\lost.txt 5", "> :\\archive\\song.mp3 4000", "> :\\new.txt 7"}));
    EXPECT_EQ(compared->counts().onlyInA, 2u);
    EXPECT_EQ(compared->counts().onlyInB, 2u);
    EXPECT_EQ(compared->counts().resized, 1u);
}

TEST_F(MirrorComparisonTest, ByNameFindsMovedFilesWhereverTheySit)
{
    Expected<MirrorComparison> compared = CompareMirrors(catalogue, "Old", "Backup", MatchBy::NameAndSize);
    ASSERT_TRUE(compared) << compared.error().message;
    // The moved song pairs up; a changed size is no partner by name.
    EXPECT_EQ(LinesOf(*compared),
              (std::vector<std::string>{"< :\\docs\\b.txt 20", "< :\\lost.txt 5", "> :\\docs\\b.txt 21",
                                        "> :\\new.txt 7"}));
    EXPECT_EQ(compared->counts().resized, 0u);
}

TEST(MirrorComparison, DuplicatesPairOneToOne)
{
    TempDir dir;
    const auto catalogue =
        WriteLines(dir / "c.bup",
                   {"/vdx11/", "<A>", ":\\x\\same.bin/9", ":\\y\\same.bin/9", ":\\z\\same.bin/9", "<B>",
                    ":\\copy\\same.bin/9", ":\\twice.txt/1", ":\\twice.txt/1", "<C>", "</end of file/>"});
    const ComparisonCase cases[] = {
        {"A",
         "B",
         MatchBy::NameAndSize,
         {"< :\\y\\same.bin 9", "< :\\z\\same.bin 9", "> :\\twice.txt 1", "> :\\twice.txt 1"}},
        {"B", "B", MatchBy::Path, {}},
        {"B", "B", MatchBy::NameAndSize, {}},
        {"C", "B", MatchBy::Path, {"> :\\copy\\same.bin 9", "> :\\twice.txt 1", "> :\\twice.txt 1"}},
    };
    for (const ComparisonCase& c : cases) {
        Expected<MirrorComparison> compared = CompareMirrors(catalogue, c.a, c.b, c.by);
        ASSERT_TRUE(compared) << compared.error().message;
        EXPECT_EQ(LinesOf(*compared), c.lines) << c.a << " " << c.b;
    }
}

TEST(MirrorComparison, NamesThatLostCharactersPairByTheirOriginals)
{
    // "雪.jpg" in A and "雨.jpg" in B are both stored as "?.jpg"; "??????"
    // is "Привет" on both; C kept no originals.
    TempDir dir;
    const auto catalogue =
        WriteLines(dir / "c.bup",
                   {"/vdx11/", "<A>", ":\\?.jpg/3", ":\\??????\\a.txt/1", "<B>", ":\\?.jpg/2",
                    ":\\??????\\a.txt/2", "<C>", ":\\?.jpg/2", "</end of file/>"});
    OriginalNameIndex originals;
    originals.add("A", {{":\\?.jpg", 0, "雪.jpg"}, {":\\??????\\a.txt", 0, "Привет/a.txt"}});
    originals.add("B", {{":\\?.jpg", 0, "雨.jpg"}, {":\\??????\\a.txt", 0, "Привет/a.txt"}});
    const ComparisonCase cases[] = {
        {"A", "B", MatchBy::Path, {"< :\\?.jpg 3", "~ :\\??????\\a.txt 1 2", "> :\\?.jpg 2"}},
        {"A",
         "B",
         MatchBy::NameAndSize,
         {"< :\\?.jpg 3", "< :\\??????\\a.txt 1", "> :\\?.jpg 2", "> :\\??????\\a.txt 2"}},
        // A mirror without originals pairs by the stored forms, as before.
        {"A", "C", MatchBy::Path, {"~ :\\?.jpg 3 2", "< :\\??????\\a.txt 1"}},
    };
    for (const ComparisonCase& c : cases) {
        Expected<MirrorComparison> compared = CompareMirrors(catalogue, c.a, c.b, c.by, &originals);
        ASSERT_TRUE(compared) << compared.error().message;
        EXPECT_EQ(LinesOf(*compared), c.lines) << c.a << " " << c.b << " " << int(c.by);
    }
}

TEST_F(MirrorComparisonTest, RefusesAMirrorTheCatalogueLacks)
{
    for (const auto& [a, b] : {std::pair{"Old", "old"}, std::pair{"Nothing", "Backup"}}) {
        Expected<MirrorComparison> compared = CompareMirrors(catalogue, a, b, MatchBy::Path);
        ASSERT_FALSE(compared);
        EXPECT_EQ(compared.error().kind, Error::Kind::NotFound);
        EXPECT_NE(compared.error().message.find("c.bup"), std::string::npos) << compared.error().message;
    }
    EXPECT_FALSE(CompareMirrors(dir / "missing.bup", "Old", "Backup", MatchBy::Path));
}

}  // namespace
}  // namespace vdx
