// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/Cli.h"
#include "cli/CliRun.h"

#include "catalogue/CatalogueTestFiles.h"
#include "scan/ScanTrees.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <sstream>

namespace vdx {
namespace {

using testing::SetModificationTime;
using testing::SomeTimeAfter;

// "Disk" scanned from the scanner's example with known times (its walk
// order: docs\old\c.txt, docs\b.txt, a.txt), listed before "Typed", a mirror
// written by hand, whose files' times no one knows.
class CliTimesTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        // The base SetUp has to run first: both paths below are built from m_dir.
        TempFolderTest::SetUp();
        m_drive = m_dir / "E";
        m_catalogue = m_dir / "c.bup";
        testing::MakeScannerExample(m_drive);
        // The deepest file gets the newest time, so docs can only show 09:10:31 if the search for
        // the newest goes below its own b.txt at 09:10:29. Times are set after the example is made
        // and before the scan that reads them.
        SetModificationTime(m_drive / "docs" / "old" / "c.txt", SomeTimeAfter(3));
        SetModificationTime(m_drive / "docs" / "b.txt", SomeTimeAfter(1));
        // The largest possible nanosecond part shows that fractions are cut off, not rounded up to
        // 09:10:29.
        SetModificationTime(m_drive / "a.txt", SomeTimeAfter(0, 999999999));  // still 09:10:28
        // The hand-written catalogue must exist before the scan, which adds Disk to it. Its one
        // file has the same path and size as Disk's b.txt, so one search hits both mirrors, once
        // with a time and once without.
        WriteFile(m_catalogue, "/vdx11/\r\n<Typed>\r\n:\\docs\\b.txt/10\r\n</end of file/>\r\n");
        const Run scanned = Invoke({"scan", catalogue(), m_drive.string(), "--name", "Disk", "-q"});
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a
        // half-made catalogue.
        ASSERT_EQ(scanned.exitCode, 0) << scanned.err;
    }

    using Run = testing::CliRun;
    static Run Invoke(const std::vector<std::string>& args) { return testing::InvokeCli(args); }
    // The checks are EXPECT since a function that returns a value can't use ASSERT. After a failed
    // parse the array is empty, which is why callers assert the size before they index.
    static QJsonArray JsonRows(const Run& run)
    {
        EXPECT_EQ(run.exitCode, 0) << run.err;
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(run.out), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << run.out;
        return document.array();
    }
    std::string catalogue() const { return m_catalogue.string(); }

    // Set in SetUp, once the folder is known.
    std::filesystem::path m_drive, m_catalogue;
};

// tsv carries each time in UTC, a folder's the newest below it; a mirror
// without times has empty ones. The text layouts are as they were.
TEST_F(CliTimesTest, TreeSearchAndDuTablesCarryTheTimes)
{
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // Paths in tsv have each backslash doubled, in the text layouts single: Disk\\docs against
    // Disk\docs. An unknown time still keeps its tab, so the Typed root row ends in two tabs, for
    // no parent and no time. The du totals add up from the files: 5 for old, 5 + 10 = 15 for docs,
    // 15 + 3 = 18 for the root.
    const Case cases[] = {
        {{"tree", catalogue(), "Disk", "--format", "tsv"},
         "key\ttext\tpicture\tparent\tmodified\n"
         "Disk\tDisk\t1\t\t2026-12-16T09:10:31Z\n"
         "Disk\\\\docs\tdocs\t2\tDisk\t2026-12-16T09:10:31Z\n"
         "Disk\\\\docs\\\\old\told\t2\tDisk\\\\docs\t2026-12-16T09:10:31Z\n"
         "Disk\\\\docs\\\\old\\\\c.txt\tc.txt\t3\tDisk\\\\docs\\\\old\t2026-12-16T09:10:31Z\n"
         "Disk\\\\docs\\\\b.txt\tb.txt\t3\tDisk\\\\docs\t2026-12-16T09:10:29Z\n"
         "Disk\\\\a.txt\ta.txt\t3\tDisk\t2026-12-16T09:10:28Z\n"},
        {{"tree", catalogue(), "Typed", "--format", "tsv"},
         "key\ttext\tpicture\tparent\tmodified\n"
         "Typed\tTyped\t1\t\t\n"
         "Typed\\\\docs\tdocs\t2\tTyped\t\n"
         "Typed\\\\docs\\\\b.txt\tb.txt\t3\tTyped\\\\docs\t\n"},
        {{"tree", catalogue(), "Disk"},
         "Disk\tDisk\t1\t\n"
         "Disk\\docs\tdocs\t2\tDisk\n"
         "Disk\\docs\\old\told\t2\tDisk\\docs\n"
         "Disk\\docs\\old\\c.txt\tc.txt\t3\tDisk\\docs\\old\n"
         "Disk\\docs\\b.txt\tb.txt\t3\tDisk\\docs\n"
         "Disk\\a.txt\ta.txt\t3\tDisk\n"},
        {{"search", catalogue(), "b.txt", "--format", "tsv"},
         "mirror\tpath\tsize\tmodified\n"
         "Disk\t:\\\\docs\\\\b.txt\t10\t2026-12-16T09:10:29Z\n"
         "Typed\t:\\\\docs\\\\b.txt\t10\t\n"},
        {{"search", catalogue(), "b.txt"}, "Disk:\\docs\\b.txt\nTyped:\\docs\\b.txt\n"},
        {{"search", catalogue(), "b.txt", "--count"}, "2\n"},
        {{"du", catalogue(), "Disk", "--format", "tsv"},
         "path\tbytes\tfiles\tmodified\n"
         "Disk:\\\\docs\\\\old\t5\t1\t2026-12-16T09:10:31Z\n"
         "Disk:\\\\docs\t15\t2\t2026-12-16T09:10:31Z\n"
         "Disk:\\\\\t18\t3\t2026-12-16T09:10:31Z\n"},
        {{"du", catalogue(), "Typed", "--format", "tsv"},
         "path\tbytes\tfiles\tmodified\nTyped:\\\\docs\t10\t1\t\nTyped:\\\\\t10\t1\t\n"},
        {{"du", catalogue(), "Disk", "--depth", "0"}, "18\tDisk:\\\n"},
    };
    for (const Case& c : cases) {
        const Run run = Invoke(c.args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // Each case has at least three arguments, so args[2], the mirror or the search term, can
        // label a failure.
        EXPECT_EQ(run.out, c.out) << c.args[0] << " " << c.args[2];
        EXPECT_EQ(run.err, "");
    }
}

// json has the same times, and null where none is known.
TEST_F(CliTimesTest, JsonHasTheTimesOrNull)
{
    const QJsonArray hits = JsonRows(Invoke({"search", catalogue(), "b.txt", "--format", "json"}));
    ASSERT_EQ(hits.size(), 2);
    EXPECT_EQ(hits[0].toObject()["modified"].toString(), QStringLiteral("2026-12-16T09:10:29Z"));
    EXPECT_TRUE(hits[1].toObject()["modified"].isNull());

    const QJsonArray tree = JsonRows(Invoke({"tree", catalogue(), "Disk", "--format", "json"}));
    ASSERT_EQ(tree.size(), 6);
    // Row 1 is docs, after the root in row 0, and its time comes from old\c.txt two levels down.
    EXPECT_EQ(tree[1].toObject()["modified"].toString(), QStringLiteral("2026-12-16T09:10:31Z"));
    const QJsonArray typed = JsonRows(Invoke({"tree", catalogue(), "Typed", "--format", "json"}));
    ASSERT_EQ(typed.size(), 3);
    EXPECT_TRUE(typed[2].toObject()["modified"].isNull());

    // Depth 0 leaves only the root row, yet its time is still that of c.txt, whose folder has no
    // row here.
    const QJsonArray du = JsonRows(Invoke({"du", catalogue(), "Disk", "--format", "json", "--depth", "0"}));
    ASSERT_EQ(du.size(), 1);
    EXPECT_EQ(du[0].toObject()["modified"].toString(), QStringLiteral("2026-12-16T09:10:31Z"));
}

// A file rewritten at its old size is changed; tsv and json give both
// sides' times, empty or null where a side has no file or no known time.
TEST_F(CliTimesTest, UpdateSeesNewTimesAndItsTablesCarryBoth)
{
    // The size stays 3 and only the time moves, by 60 seconds, so a comparison of sizes alone
    // would miss this file.
    SetModificationTime(m_drive / "a.txt", SomeTimeAfter(60));
    testing::MakeFile(m_drive / "docs" / "b.txt", 11);
    // The time is set after the file is written, since writing gives it the current time.
    SetModificationTime(m_drive / "docs" / "b.txt", SomeTimeAfter(120));
    testing::MakeFile(m_drive / "new.txt", 2);
    SetModificationTime(m_drive / "new.txt", SomeTimeAfter(180));
    std::filesystem::remove(m_drive / "docs" / "old" / "c.txt");
    // Compared at the end, after three dry runs, to show that none of them wrote to the catalogue.
    const std::string before = ReadFile(m_catalogue);

    const Run text = Invoke({"update", catalogue(), "Disk", m_drive.string(), "--dry-run"});
    EXPECT_EQ(text.exitCode, 0) << text.err;
    // Files found on disk come first in walk order, then the removed one. Both changed files are
    // marked ~, and b.txt, with a new size and a new time, counts only under size: hence 1 and 1,
    // not 2 in time.
    EXPECT_EQ(text.out,
              "~ :\\docs\\b.txt 10 11\n~ :\\a.txt 3 3\n+ :\\new.txt 2\n- :\\docs\\old\\c.txt 5\n"
              "1 added, 1 removed, 1 changed in size, 1 changed in time; nothing was changed (--dry-run)\n");

    const Run tsv = Invoke({"update", catalogue(), "Disk", m_drive.string(), "--dry-run", "--format", "tsv"});
    EXPECT_EQ(tsv.exitCode, 0) << tsv.err;
    // The tsv output has the same four rows but no summary line, so a program reads only the
    // header and data.
    EXPECT_EQ(tsv.out,
              "kind\tpath\toldSize\tnewSize\toldModified\tnewModified\n"
              "~\t:\\\\docs\\\\b.txt\t10\t11\t2026-12-16T09:10:29Z\t2026-12-16T09:12:28Z\n"
              "~\t:\\\\a.txt\t3\t3\t2026-12-16T09:10:28Z\t2026-12-16T09:11:28Z\n"
              "+\t:\\\\new.txt\t\t2\t\t2026-12-16T09:13:28Z\n"
              "-\t:\\\\docs\\\\old\\\\c.txt\t5\t\t2026-12-16T09:10:31Z\t\n");

    // A mirror the store has no times for: only the walk's are known.
    const QJsonArray rows =
        JsonRows(Invoke({"update", catalogue(), "Typed", m_drive.string(), "--dry-run", "--format", "json"}));
    // Typed knows only docs\b.txt, so a.txt and new.txt count as added and b.txt as changed. The
    // deleted c.txt was never in this mirror and gives no row.
    ASSERT_EQ(rows.size(), 3);
    const QJsonObject grown = rows[0].toObject();
    EXPECT_EQ(grown["kind"].toString(), QStringLiteral("~"));
    EXPECT_EQ(grown["path"].toString(), QStringLiteral(":\\docs\\b.txt"));
    // toInteger gives 0 for a string, so 10 also proves that sizes are written as JSON numbers.
    EXPECT_EQ(grown["oldSize"].toInteger(), 10);
    EXPECT_EQ(grown["newSize"].toInteger(), 11);
    // On a const object a missing key reads as undefined, not null, so this also requires the key
    // to be there.
    EXPECT_TRUE(grown["oldModified"].isNull());
    EXPECT_EQ(grown["newModified"].toString(), QStringLiteral("2026-12-16T09:12:28Z"));
    EXPECT_EQ(rows[1].toObject()["kind"].toString(), QStringLiteral("+"));
    EXPECT_TRUE(rows[1].toObject()["oldSize"].isNull());
    EXPECT_EQ(ReadFile(m_catalogue), before);
}

// info says which mirrors' files have known times: a line on a terminal,
// a column for programs.
TEST_F(CliTimesTest, InfoSaysWhichMirrorsHaveNoTimes)
{
    std::ostringstream out, err;
    // RunCli is called directly to pass the language, as the expected wording is English, and the
    // final flag for the terminal layout.
    ASSERT_EQ(RunCli({"info", catalogue()}, out, err, kEnglishLanguage, true), 0) << err.str();
    const std::string blocks = out.str();
    // With a line break on both sides only a whole line matches, and the offset points at the
    // break before the name.
    const size_t typed = blocks.find("\nTyped\n");
    ASSERT_NE(typed, std::string::npos) << blocks;
    // The first match in the whole output is also the first from Typed on, so Disk's block has no
    // such line. Were the text absent, both would be npos; the next check rules that out.
    EXPECT_EQ(blocks.find("no modification times"), blocks.find("no modification times", typed)) << blocks;
    EXPECT_EQ(blocks.substr(typed), "\nTyped\n  not recorded\n  no modification times\n");

    const QJsonArray rows = JsonRows(Invoke({"info", catalogue(), "--format", "json"}));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toObject()["mirror"].toString(), QStringLiteral("Disk"));
    EXPECT_EQ(rows[0].toObject()["modificationTimes"], QJsonValue(true));
    // Comparing with a boolean value means that null does not pass for false.
    EXPECT_EQ(rows[1].toObject()["modificationTimes"], QJsonValue(false));
}

}  // namespace
}  // namespace vdx
