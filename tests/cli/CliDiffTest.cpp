// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/Cli.h"
#include "cli/CliRun.h"

#include "catalogue/CatalogueTestFiles.h"
#include "support/TestFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <sstream>

namespace vdx {
namespace {

// "Disk" and its backup "Copy": one file moved, one changed in size, one
// lost; names with an "ö" (Windows-1252 0xF6) and a tab.
const std::string kDisks =
    "/vdx11/\r\n<Disk>\r\n:\\docs\\a.txt/10\r\n:\\docs\\b\xf6.txt/20\r\n"
    ":\\music\\song.mp3/4000\r\n:\\lost\tx.txt/5\r\n<Copy>\r\n:\\docs\\b\xf6.txt/21\r\n"
    ":\\archive\\song.mp3/4000\r\n:\\docs\\a.txt/10\r\n</end of file/>\r\n";

// Each test gets a fresh folder from TempFolderTest with the disks file written into it, so a test
// calls diff with nothing but the mirror names and options.
class CliDiffTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        // The base runs first because m_dir, used on the next line, belongs to it.
        TempFolderTest::SetUp();
        m_catalogue = m_dir / "disks.bup";
        testing::WriteBytes(m_catalogue, kDisks);
    }

    using Run = testing::CliRun;
    // Takes the arguments by value so that the command and the catalogue path can be put in front
    // of them; the exit code is left to the caller to check.
    Run diff(std::vector<std::string> args, bool outIsTerminal = false) const
    {
        args.insert(args.begin(), {"diff", m_catalogue.string()});
        return testing::InvokeCli(args, outIsTerminal);
    }

    std::filesystem::path m_catalogue;
};

TEST_F(CliDiffTest, TextLinesAndSummary)
{
    // In the first case b.txt goes from 20 to 21 bytes and gets "~", while the moved song counts
    // once on either side; a.txt is equal and not printed. With --by-name the folder no longer
    // matters, so the song pairs up, but size is then part of the match and b.txt turns into one
    // "<" and one ">".
    struct Case {
        std::vector<std::string> args;
        bool terminal;
        std::string out;
    } cases[] = {
        {{"Disk", "Copy"},
         false,
         "~ :\\docs\\b\xc3\xb6.txt 20 21\n< :\\music\\song.mp3 4000\n< :\\lost?x.txt 5\n"
         "> :\\archive\\song.mp3 4000\n"
         "2 only in \"Disk\", 1 only in \"Copy\", 1 with another size\n"},
        {{"Disk", "Copy", "--by-name"},
         true,
         "< :\\docs\\b\xc3\xb6.txt 20\n< :\\lost?x.txt 5\n> :\\docs\\b\xc3\xb6.txt 21\n"
         "2 only in \"Disk\", 1 only in \"Copy\", 0 with another size\n"},
        {{"Copy", "Copy", "--format", "text"},
         false,
         "0 only in \"Copy\", 0 only in \"Copy\", 0 with another size\n"},
    };
    for (const Case& c : cases) {
        const Run run = diff(c.args, c.terminal);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
    }
}

TEST_F(CliDiffTest, JsonRowsParse)
{
    const Run run = diff({"Disk", "Copy", "--format=json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(run.out), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << run.out;
    const QJsonArray rows = document.array();
    // The rows are "~", "<", "<" and ">", in the order of the text layout; the summary line has no
    // row here.
    ASSERT_EQ(rows.size(), 4);
    const QJsonObject resized = rows[0].toObject();
    EXPECT_EQ(resized["kind"].toString(), QStringLiteral("~"));
    EXPECT_EQ(resized["path"].toString(), QStringLiteral(":\\docs\\b\u00f6.txt"));
    EXPECT_EQ(resized["sizeA"].toInteger(), 20);
    EXPECT_EQ(resized["sizeB"].toInteger(), 21);
    const QJsonObject lost = rows[2].toObject();
    EXPECT_EQ(lost["path"].toString(), QStringLiteral(":\\lost\tx.txt"));
    // A file absent from the second mirror has a null size, which a reader can tell from a size of
    // 0.
    EXPECT_TRUE(lost["sizeB"].isNull());
    EXPECT_EQ(rows[3].toObject()["kind"].toString(), QStringLiteral(">"));
}

TEST_F(CliDiffTest, TsvEscapesAndHasAHeader)
{
    const Run run = diff({"Disk", "Copy", "--format", "tsv", "--by-name"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The side that lacks the file leaves its size field empty but keeps the tab, so the columns
    // still line up.
    EXPECT_EQ(run.out,
              "kind\tpath\tsizeA\tsizeB\n<\t:\\\\docs\\\\b\xc3\xb6.txt\t20\t\n"
              "<\t:\\\\lost\\tx.txt\t5\t\n>\t:\\\\docs\\\\b\xc3\xb6.txt\t\t21\n");
}

TEST_F(CliDiffTest, RefusesUnknownMirrorsAndFormats)
{
    // Mirror names are matched with regard to case. A name the catalogue lacks gives 1, while a
    // bad format or a missing second mirror is a usage error and gives 2.
    const Run unknown = diff({"Disk", "copy"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_NE(unknown.err.find("\"copy\""), std::string::npos) << unknown.err;
    EXPECT_TRUE(unknown.out.empty());
    EXPECT_EQ(diff({"Disk", "Copy", "--format", "xml"}).exitCode, 2);
    EXPECT_EQ(diff({"Disk"}).exitCode, 2);
}

}  // namespace
}  // namespace vdx
