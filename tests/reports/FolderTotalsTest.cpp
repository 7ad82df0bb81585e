// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/FolderTotals.h"

#include "catalogue/CatalogueTestFiles.h"

#include <gtest/gtest.h>

namespace vdx {
namespace {

// The tests write a catalogue, ask MirrorFolderTotals for one folder of one mirror and compare the
// bytes, files and depth of that folder and of each folder below it. Total is a comparable and
// printable copy of FolderTotal, so whole lists can be checked at once and a mismatch shows
// readable values. Typed folder names pass through MirrorFolderPath first, as the lookup works on
// paths that begin with ":\".
struct Total {
    std::string path;
    uint64_t bytes;
    uint64_t files;
    int depth;
    bool operator==(const Total& other) const
    {
        return path == other.path && bytes == other.bytes && files == other.files && depth == other.depth;
    }
};

// GoogleTest finds this operator when a comparison fails and prints the fields instead of raw
// bytes.
std::ostream& operator<<(std::ostream& out, const Total& total)
{
    return out << total.path << ' ' << total.bytes << ' ' << total.files << ' ' << total.depth;
}

class FolderTotalsTest : public TempFolderTest {
protected:
    // Writes the content as c.bup, replacing the one from an earlier call, and returns the totals
    // in the order they came. An error is recorded as a test failure and gives an empty list, so
    // the test itself goes on.
    std::vector<Total> Totals(std::string_view content, std::string_view mirror, std::string_view typed)
    {
        WriteFile(m_dir / "c.bup", content);
        Expected<std::vector<FolderTotal>> totals =
            MirrorFolderTotals(m_dir / "c.bup", mirror, MirrorFolderPath(typed));
        EXPECT_TRUE(totals) << (totals ? "" : totals.error().message);
        std::vector<Total> out;
        if (totals)
            for (const FolderTotal& total : *totals)
                out.push_back({total.path, total.bytes, total.files, total.depth});
        return out;
    }
};

TEST(MirrorFolderPath, TakesTheFolderAsTyped)
{
    for (const char* typed : {"img\\beach", "\\img\\beach", ":\\img\\beach", "img\\beach\\"})
        EXPECT_EQ(MirrorFolderPath(typed), ":\\img\\beach") << typed;
    // With nothing but separators typed, the result is the root ":\", which keeps its backslash
    // although other folders lose a trailing one.
    for (const char* typed : {"", "\\", ":", ":\\"})
        EXPECT_EQ(MirrorFolderPath(typed), ":\\") << typed;
}

TEST_F(FolderTotalsTest, TotalsTheWorkedExampleChildrenBeforeParents)
{
    // Each folder includes those below it: beach has 48213 bytes, img adds a file of 1380 to make
    // 49593, and the root adds one of 3 to make 49596.
    EXPECT_EQ(
        Totals(kWorkedExample, "Holiday", ""),
        (std::vector<Total>{{":\\img\\beach", 48213, 1, 2}, {":\\img", 49593, 2, 1}, {":\\", 49596, 3, 0}}));
    EXPECT_EQ(Totals(kWorkedExample, "Music", ""),
              (std::vector<Total>{{":\\rock", 4194304, 1, 1}, {":\\", 4194304, 1, 0}}));
    // Depth counts from the folder asked for, so img is now 0 and beach 1, where they were 1 and 2
    // from the root.
    EXPECT_EQ(Totals(kWorkedExample, "Holiday", "img"),
              (std::vector<Total>{{":\\img\\beach", 48213, 1, 1}, {":\\img", 49593, 2, 0}}));
}

TEST_F(FolderTotalsTest, FoldersOfTheSameNameStayApart)
{
    // Covers a folder entry without files ("empty"), a file whose size is no number ("odd") and a
    // second section of the same mirror.
    const std::string catalogue = "/vdx11/\r\n<M>\r\n"
                                  ":\\b\\x\\g/2\r\n"
                                  ":\\a\\x\\f/1\r\n"
                                  ":\\a\\x\\y\\h/4\r\n"
                                  ":\\a\\x-y\\i/8\r\n"
                                  ":\\a\\empty\\/0\r\n"
                                  ":\\a\\odd/none\r\n"
                                  "<M>\r\n:\\second\\section/100\r\n"
                                  "</end of file/>\r\n";
    // Under a, the files f, h, i and odd make 1 + 4 + 8 + 0 = 13 bytes in 4 files; with the 2
    // bytes of b the root has 15. The 100 bytes of the second section are left out. Siblings are
    // ordered name by name: in a plain comparison of paths "x-y" would come before "x\y", as "-"
    // sorts before the backslash.
    EXPECT_EQ(Totals(catalogue, "M", ""),
              (std::vector<Total>{{":\\a\\empty", 0, 0, 2},
                                  {":\\a\\x\\y", 4, 1, 3},
                                  {":\\a\\x", 5, 2, 2},
                                  {":\\a\\x-y", 8, 1, 2},
                                  {":\\a", 13, 4, 1},
                                  {":\\b\\x", 2, 1, 2},
                                  {":\\b", 2, 1, 1},
                                  {":\\", 15, 5, 0}}));
    // A folder's name that begins another's takes nothing of it.
    EXPECT_EQ(Totals(catalogue, "M", "a\\x"),
              (std::vector<Total>{{":\\a\\x\\y", 4, 1, 1}, {":\\a\\x", 5, 2, 0}}));
}

TEST_F(FolderTotalsTest, RefusesAFolderTheMirrorLacks)
{
    WriteFile(m_dir / "c.bup", kWorkedExample);
    // "rock" belongs to the other mirror, Music, and "im" is only the beginning of "img"; neither
    // may match.
    for (const char* typed : {"rock", "img\\sun.jpg\\x", "im"}) {
        Expected<std::vector<FolderTotal>> totals =
            MirrorFolderTotals(m_dir / "c.bup", "Holiday", MirrorFolderPath(typed));
        ASSERT_FALSE(totals) << typed;
        EXPECT_NE(totals.error().message.find("c.bup"), std::string::npos) << totals.error().message;
    }
    EXPECT_FALSE(MirrorFolderTotals(m_dir / "missing.bup", "Holiday", ":\\"));
}

}  // namespace
}  // namespace vdx
