// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "search/Duplicates.h"

#include "catalogue/OriginalNames.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vdx {
namespace {

using vdx::testing::TempDir;
using vdx::testing::WriteLines;

// Runs FindDuplicates over small catalogues written to a temporary directory and checks which
// files it groups, in what order, and how scope, size bound, cancelling and original names change
// that. The fixture writes one catalogue for each test; its find() runs a query and passes the
// groups through Describe, so that expectations compare as plain strings. Tests that need the
// result's flags, totals or error call FindDuplicates themselves. The expected lists depend on the
// order of groups and of entries, so a line added to the catalogue can shift several tests.
constexpr uint64_t kMiB = uint64_t(1) << 20;

// A group as "NAME SIZE: MIRROR PATH; MIRROR PATH".
std::vector<std::string> Describe(const std::vector<DuplicateGroup>& groups)
{
    // The original name is not part of the text, so a test that cares about it has to look at the
    // group itself.
    std::vector<std::string> out;
    for (const DuplicateGroup& group : groups) {
        std::string line = group.name + ' ' + std::to_string(group.size) + ':';
        for (const DuplicateEntry& entry : group.entries)
            line += ' ' + entry.mirrorName + ' ' + entry.path + ';';
        out.push_back(line);
    }
    return out;
}

class DuplicatesTest : public ::testing::Test {
protected:
    // The odd sizes are one byte short of 3 MiB and 1 MiB: film.avi in CD3 and :\y\edge.bin must
    // stay out of the groups, which shows that sizes are compared exactly.
    DuplicatesTest()
    {
        // CD1 holds a copy within itself; CD2 shares one with CD1, by a name
        // in another case and with Windows-1252 accents; CD3 shares a name
        // with another size. The second "CD1" section is the same mirror.
        catalogue =
            WriteLines(dir.path() / "disks.bup",
                       {"/vdx11/", "<CD1>", ":\\a\\film.avi/3145728", ":\\b\\FILM.AVI/3145728",
                        ":\\music\\\xC5SA.MP3/2097152", ":\\small.txt/10", ":\\b\\small.TXT/10", "", "<CD2>",
                        ":\\backup\\\xE5sa.mp3/2097152", ":\\x\\edge.bin/1048576", ":\\y\\edge.bin/1048575",
                        "<CD3>", ":\\film.avi/3145727", ":\\z\\edge.bin/1048576", "<CD1>",
                        ":\\old\\edge.bin/1048576", "</end of file/>"});
    }

    std::vector<std::string> find(DuplicateQuery query, const MirrorReadingHooks& hooks = {})
    {
        Expected<DuplicateResult> found = FindDuplicates(catalogue, query, hooks);
        // EXPECT, since the ASSERT macros return without a value and would not compile here. A
        // failed search is recorded and then yields an empty list.
        EXPECT_TRUE(found.ok()) << (found.ok() ? "" : found.error().message);
        return found.ok() ? Describe(found->groups) : std::vector<std::string>{};
    }

    TempDir dir;
    std::filesystem::path catalogue;
};

TEST_F(DuplicatesTest, GroupsByNameWithoutCaseAndSizeLargestTotalFirst)
{
    // The totals are 2 * 3, 2 * 2 and 3 * 1 MiB, so 6, 4, 3. A group takes the spelling of its
    // first entry, and entries keep catalogue order, which puts the later CD1 section last.
    const std::vector<std::string> expected = {
        "film.avi 3145728: CD1 :\\a\\film.avi; CD1 :\\b\\FILM.AVI;",
        "\xC5SA.MP3 2097152: CD1 :\\music\\\xC5SA.MP3; CD2 :\\backup\\\xE5sa.mp3;",
        "edge.bin 1048576: CD2 :\\x\\edge.bin; CD3 :\\z\\edge.bin; CD1 :\\old\\edge.bin;",
    };
    EXPECT_EQ(find({}), expected);
}

TEST_F(DuplicatesTest, AcrossMirrorsLeavesOutGroupsInOneMirror)
{
    DuplicateQuery query;
    query.acrossMirrors = true;
    const std::vector<std::string> expected = {
        "\xC5SA.MP3 2097152: CD1 :\\music\\\xC5SA.MP3; CD2 :\\backup\\\xE5sa.mp3;",
        "edge.bin 1048576: CD2 :\\x\\edge.bin; CD3 :\\z\\edge.bin; CD1 :\\old\\edge.bin;",
    };
    EXPECT_EQ(find(query), expected);
}

TEST_F(DuplicatesTest, ThresholdKeepsSizesAtItsBound)
{
    // The bound applies to the size of one file, not to the group's total: edge.bin adds up to 3
    // MiB but is gone at 1 MiB + 1.
    struct Case {
        uint64_t minimum;
        size_t groups;
    } cases[] = {
        {0, 4},  // small.txt as well
        {11, 3},       {kMiB, 3},  // edge.bin, exactly 1 MiB, stays
        {kMiB + 1, 2}, {2 * kMiB + 1, 1}, {3 * kMiB + 1, 0},
    };
    for (const Case& c : cases) {
        DuplicateQuery query;
        query.minimumSize = c.minimum;
        EXPECT_EQ(find(query).size(), c.groups) << c.minimum;
    }
}

TEST_F(DuplicatesTest, ReadsOnlyMirrorsInScope)
{
    MirrorReadingHooks hooks;
    // Both CD1 sections drop out. \xC5SA.MP3 is left with its CD2 copy alone and forms no group,
    // while edge.bin goes from three entries to two.
    hooks.mirrorInScope = [](std::string_view name, bool) { return name != "CD1"; };
    const std::vector<std::string> expected = {
        "edge.bin 1048576: CD2 :\\x\\edge.bin; CD3 :\\z\\edge.bin;",
    };
    EXPECT_EQ(find({}, hooks), expected);
}

TEST_F(DuplicatesTest, GroupEntriesCountTheSpaceOfTheCopies)
{
    Expected<DuplicateResult> found = FindDuplicates(catalogue, {}, {});
    ASSERT_TRUE(found.ok());
    // Third by total, after film.avi and \xC5SA.MP3.
    const DuplicateGroup& edge = found->groups[2];
    EXPECT_EQ(edge.total(), 3 * kMiB);
    // One copy is not counted as waste: 3 * 1 MiB less 1 MiB.
    EXPECT_EQ(edge.wasted(), 2 * kMiB);
}

TEST_F(DuplicatesTest, CancelEndsWithNoGroups)
{
    MirrorReadingHooks hooks;
    hooks.cancelRequested = [] { return true; };
    Expected<DuplicateResult> found = FindDuplicates(catalogue, {}, hooks);
    // Cancelling is a successful result with a flag, not an error.
    ASSERT_TRUE(found.ok());
    EXPECT_TRUE(found->cancelled);
    EXPECT_TRUE(found->groups.empty());
}

TEST_F(DuplicatesTest, MissingCatalogueIsAnErrorNamingIt)
{
    Expected<DuplicateResult> found = FindDuplicates(dir.path() / "none.bup", {}, {});
    ASSERT_FALSE(found.ok());
    EXPECT_NE(found.error().message.find("none.bup"), std::string::npos);
}

TEST(DuplicatesOfOriginalNamesTest, NamesThatLostCharactersAreComparedByTheirOriginals)
{
    // "雪.jpg" twice and "雨.jpg", all stored as "?.jpg"; and a file really
    // named "?.jpg".
    TempDir dir;
    const std::filesystem::path catalogue =
        WriteLines(dir.path() / "c.bup",
                   {"/vdx11/", "<CD1>", ":\\?.jpg/5", ":\\b\\?.jpg/5", "<CD2>", ":\\?.jpg/5", ":\\c\\?.jpg/5",
                    "</end of file/>"});
    OriginalNameIndex originals;
    // :\c\?.jpg in CD2 gets no original and so stands for the file really named "?.jpg". That
    // leaves two of one original and two single files, hence one group.
    originals.add("CD1", {{":\\?.jpg", 0, "雪.jpg"}, {":\\b\\?.jpg", 0, "b/雨.jpg"}});
    originals.add("CD2", {{":\\?.jpg", 0, "雪.jpg"}});
    DuplicateQuery query;
    // These files have 5 bytes, and the default bound already leaves out the 10 bytes of
    // small.txt.
    query.minimumSize = 0;
    query.originals = &originals;
    Expected<DuplicateResult> found = FindDuplicates(catalogue, query, {});
    ASSERT_TRUE(found.ok());
    // ASSERT, because the next check indexes the first group.
    ASSERT_EQ(Describe(found->groups), std::vector<std::string>{"?.jpg 5: CD1 :\\?.jpg; CD2 :\\?.jpg;"});
    EXPECT_EQ(found->groups[0].originalName, "雪.jpg");
    // Without them the catalogue's names alone decide.
    query.originals = nullptr;
    found = FindDuplicates(catalogue, query, {});
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(found->groups.size(), 1u);
    EXPECT_EQ(found->groups[0].entries.size(), 4u);
    EXPECT_EQ(found->groups[0].originalName, "");
}

TEST(FileNameOfPath, TakesTheTextAfterTheLastBackslash)
{
    EXPECT_EQ(FileNameOfPath(":\\a\\b.txt"), "b.txt");
    EXPECT_EQ(FileNameOfPath(":\\b.txt"), "b.txt");
    // Without a backslash the whole text is the name.
    EXPECT_EQ(FileNameOfPath("plain"), "plain");
}

}  // namespace
}  // namespace vdx
