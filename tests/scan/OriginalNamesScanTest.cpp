// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "catalogue/MirrorRecords.h"
#include "catalogue/MirrorRemoval.h"
#include "scan/MirrorInsertion.h"
#include "scan/MirrorUpdate.h"
#include "scan/UnicodeTree.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace vdx {

// Scans a tree with names the code page cannot hold and checks both results: the catalogue, where
// such characters become "?", and the record beside it, which keeps the names in UTF-8. Tests
// scan, remove or update a mirror, then read the record back through NamesOf and compare it with
// kUnicodeTreeNames or an edited copy. PrintTo stands outside the unnamed namespace so that
// GoogleTest finds it through its argument's type and can print entries readably when a comparison
// fails.
void PrintTo(const OriginalName& name, std::ostream* out)
{
    *out << "{" << ::testing::PrintToString(name.stored) << ", " << name.occurrence << ", \"" << name.original
         << "\"}";
}

namespace {

using testing::CreateForWriting;
using testing::MakeFile;
using testing::ReadBytes;

// Only entries whose stored path differs from the real one are listed; "plain.txt" is here because
// of its folder. The number counts equal stored paths from 0, so the two ":\a?" entries are the
// second and third of that path. "ö" exists in the code page and stays as 0xF6, while a backslash
// within a name is stored as "-".
const OriginalNames kUnicodeTreeNames = {
    {":\\??????\\plain.txt", 0, "Привет/plain.txt"},
    {":\\??????\\????.txt", 0, "Привет/Файл.txt"},
    {":\\a?", 1, "a☃"},
    {":\\a?", 2, "a★"},
    {":\\?.txt", 0, "e\u0323.txt"},
    {":\\sn\xF6?.txt", 0, "snö☃.txt"},
    {":\\x-y.txt", 0, "x\\y.txt"},
    {":\\?.jpg", 0, "雪.jpg"},
    {":\\?.png", 0, "😀.png"},
};

class OriginalNamesScanTest : public testing::UnicodeTreeTest {
protected:
    // A mirror without a record and one without originals both give an empty list.
    OriginalNames NamesOf(const std::string& mirror)
    {
        LoadedRecords loaded = LoadMirrorRecords(m_catalogue);
        EXPECT_FALSE(loaded.problem);
        const auto at = loaded.records.find(mirror);
        return at == loaded.records.end() ? OriginalNames() : at->second.originalNames;
    }
};

TEST_F(OriginalNamesScanTest, TheCatalogueKeepsItsBytesAndTheCompanionTheOriginals)
{
    Expected<ScanResult> scanned = Scan("Mixed");
    ASSERT_TRUE(scanned) << scanned.error().message;
    EXPECT_EQ(scanned->originalNames, kUnicodeTreeNames.size());
    EXPECT_EQ(ReadBytes(m_catalogue),
              std::string("/vdx11/\r\n<Mixed>\r\n") + testing::kUnicodeTreeSection + "</end of file/>\r\n");

    // A walk that keeps no originals writes the very same lines.
    LineWriter plain;
    // These calls return an error or nothing, so false means success.
    ASSERT_FALSE(CreateForWriting(plain, m_dir / "plain"));
    ASSERT_TRUE(DirExplorer(m_drive, plain, ExploreOptions{}));
    ASSERT_FALSE(plain.close());
    EXPECT_EQ(ReadBytes(m_dir / "plain"), testing::kUnicodeTreeSection);

    EXPECT_EQ(NamesOf("Mixed"), kUnicodeTreeNames);
}

TEST_F(OriginalNamesScanTest, ATreeOfCodePageNamesGetsNoOriginals)
{
    std::filesystem::remove_all(m_drive);
    MakeFile(m_drive / "sn\xC3\xB6" / "a?.txt", 1);  // "snö", and a literal "?"
    Expected<ScanResult> scanned = Scan("Plain");
    ASSERT_TRUE(scanned);
    EXPECT_EQ(scanned->originalNames, 0u);
    EXPECT_TRUE(NamesOf("Plain").empty());
    // With no originals the key is left out altogether, not written with an empty list.
    EXPECT_EQ(ReadBytes(CompanionPath(m_catalogue)).find("originalNames"), std::string::npos);
}

TEST_F(OriginalNamesScanTest, RemovalDropsTheMirrorsOriginalsAndKeepsTheOthers)
{
    ASSERT_TRUE(Scan("First"));
    ASSERT_TRUE(Scan("Second"));
    Expected<MirrorRemoval> removal = RemoveMirrorAndRecord(m_catalogue, "Second", true);
    ASSERT_TRUE(removal);
    EXPECT_TRUE(removal->removed);
    EXPECT_FALSE(removal->recordProblem);
    EXPECT_TRUE(NamesOf("Second").empty());
    EXPECT_EQ(NamesOf("First"), kUnicodeTreeNames);
}

TEST_F(OriginalNamesScanTest, AnUpdateRewritesTheOriginalsOfTheNewSection)
{
    ASSERT_TRUE(Scan("Mixed"));
    std::filesystem::remove(m_drive / "a☃");  // "a★" becomes the second "a?"
    std::filesystem::remove(m_drive / "雪.jpg");
    MakeFile(m_drive / "Ωmega.txt", 12);

    UpdateRequest request{m_catalogue, "Mixed", m_drive, QStringLiteral("*.*"), m_work, {}};
    Expected<PreparedUpdate> update = PrepareMirrorUpdate(request);
    ASSERT_TRUE(update) << update.error().message;
    Expected<UpdateOutcome> outcome = update->commit();
    ASSERT_TRUE(outcome) << outcome.error().message;
    EXPECT_FALSE(outcome->recordProblem);

    OriginalNames expected = kUnicodeTreeNames;
    // The positions shift with each step. Once "a☃" is gone, index 2 is "a★", now the second
    // ":\a?" and so number 1. "雪.jpg" is then at 6, and the new name takes its place, before
    // "😀.png".
    expected.erase(expected.begin() + 2);  // a☃
    expected[2].occurrence = 1;  // a★
    expected.erase(expected.begin() + 6);  // 雪.jpg
    expected.insert(expected.begin() + 6, OriginalName{":\\?mega.txt", 0, "Ωmega.txt"});
    EXPECT_EQ(NamesOf("Mixed"), expected);
}

TEST_F(OriginalNamesScanTest, ARescanUnderTheSameNameReplacesTheOriginals)
{
    ASSERT_TRUE(Scan("Mixed"));
    std::filesystem::remove_all(m_drive / "Привет");
    ASSERT_TRUE(RemoveMirrorAndRecord(m_catalogue, "Mixed", true));
    ASSERT_TRUE(Scan("Mixed"));
    // The first two entries are the files in the removed folder; the others keep their order and
    // numbers.
    OriginalNames expected(kUnicodeTreeNames.begin() + 2, kUnicodeTreeNames.end());
    EXPECT_EQ(NamesOf("Mixed"), expected);
}

}  // namespace
}  // namespace vdx
