// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/Cli.h"
#include "cli/CliRun.h"

#include "catalogue/CatalogueTestFiles.h"
#include "catalogue/MirrorRecords.h"
#include "scan/ScanTrees.h"
#include "scan/UnicodeTree.h"
#include "support/StoreFiles.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vdx {
namespace {

// A mirror scanned from the tree of names the code page cannot all hold.
class CliOriginalNamesTest : public TempFolderTest {
protected:
    // Prepares the folder tree and an empty catalogue but does not scan, because some tests first
    // set file times, scan under another name or write a catalogue of their own.
    void SetUp() override
    {
        TempFolderTest::SetUp();
        m_catalogue = m_dir / "c.bup";
        testing::MakeUnicodeTree(m_dir / "E");
        WriteFile(m_catalogue, kEmptyCatalogue);
    }

    using Run = testing::CliRun;
    static Run Invoke(const std::vector<std::string>& args) { return testing::InvokeCli(args); }
    // Returns the whole run instead of checking it, so that a test can look at the messages of the
    // scan or merely require that it succeeded.
    Run Scan() const
    {
        return Invoke({"scan", m_catalogue.string(), (m_dir / "E").string(), "--name", "Mixed"});
    }

    // In the test's own folder, which SetUp names.
    std::filesystem::path m_catalogue;
};

TEST_F(CliOriginalNamesTest, TheScanSaysHowManyNamesNeededTheirOriginals)
{
    const Run scanned = Scan();
    EXPECT_EQ(scanned.exitCode, 0) << scanned.err;
    // The count goes to the output and the remark about names to the error stream, so a script
    // reading the output is not disturbed; the exit code stays 0 despite the remark.
    EXPECT_EQ(scanned.out, "11 entries recorded\n");
    EXPECT_NE(scanned.err.find("9 names"), std::string::npos) << scanned.err;
    // The catalogue itself holds the stored forms between its first and last line; the originals
    // are kept outside it.
    EXPECT_EQ(ReadFile(m_catalogue),
              std::string("/vdx11/\r\n<Mixed>\r\n") + testing::kUnicodeTreeSection + "</end of file/>\r\n");
}

TEST_F(CliOriginalNamesTest, SearchPrintsOriginalNamesUnlessStoredIsAsked)
{
    // The times must be set before the scan reads them, or the modified column of the
    // tab-separated cases would differ from run to run.
    testing::SetEveryModificationTime(m_dir / "E", testing::kSomeTime);
    ASSERT_EQ(Scan().exitCode, 0);
    const std::string catalogue = m_catalogue.string();
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const Case cases[] = {
        {{"search", catalogue, "ФАЙЛ"}, "Mixed:\\Привет\\Файл.txt\n"},
        {{"search", catalogue, "файл", "--stored"}, "Mixed:\\??????\\????.txt\n"},
        {{"search", catalogue, "☃", "--count"}, "2\n"},
        {{"search", catalogue, ".png", "--format", "tsv"},
         "mirror\tpath\tsize\tmodified\nMixed\t:\\\\😀.png\t5\t2026-12-16T09:10:28Z\n"},
        {{"search", catalogue, "sn", "--format", "tsv", "--stored"},
         "mirror\tpath\tsize\tmodified\nMixed\t:\\\\sn\u00F6?.txt\t3\t2026-12-16T09:10:28Z\n"},
    };
    for (const Case& c : cases) {
        const Run run = Invoke(c.args);
        EXPECT_EQ(run.exitCode, 0) << c.args[2] << run.err;
        EXPECT_EQ(run.out, c.out) << c.args[2];
        // An intact list of originals must not cause a warning, with or without --stored.
        EXPECT_EQ(run.err, "") << c.args[2];
    }
}

TEST_F(CliOriginalNamesTest, TreePrintsOriginalNamesBesideStoredKeys)
{
    ASSERT_EQ(Scan().exitCode, 0);
    const Run run = Invoke({"tree", m_catalogue.string(), "Mixed"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The row holds key, text, picture and parent. Key and parent keep the stored form so that
    // they still refer to one another; the text column alone shows the original.
    EXPECT_NE(run.out.find("Mixed\\??????\tПривет\t2\tMixed\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Mixed\\??????\\????.txt\tФайл.txt\t3\tMixed\\??????\n"), std::string::npos);
    const Run stored = Invoke({"tree", m_catalogue.string(), "Mixed", "--stored"});
    EXPECT_NE(stored.out.find("Mixed\\??????\t??????\t2\tMixed\n"), std::string::npos) << stored.out;
}

TEST_F(CliOriginalNamesTest, ADamagedOriginalIsWarnedAboutAndItsStoredNameShown)
{
    ASSERT_EQ(Scan().exitCode, 0);
    // Doubling one letter makes the original "雪雪.jpg", which no longer fits the stored "?.jpg"
    // letter for letter. The edit goes straight into the store, so the catalogue is untouched.
    testing::ChangeStore(m_catalogue,
                         "UPDATE original_names SET list = "
                         "CAST(replace(CAST(list AS TEXT), '雪.jpg', '雪雪.jpg') AS BLOB)");
    const Run run = Invoke({"search", m_catalogue.string(), ".jpg"});
    // One bad original does not fail the search: the hit is still found by its ".jpg" and printed
    // in its stored form.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "Mixed:\\?.jpg\n");
    EXPECT_NE(run.err.find("vellumdex-cli: warning: 1 original name"), std::string::npos) << run.err;
}

TEST_F(CliOriginalNamesTest, DupesAndDiffPrintOriginalNamesUnlessStoredIsAsked)
{
    ASSERT_EQ(Scan().exitCode, 0);
    const std::string catalogue = m_catalogue.string();
    const std::string tree = (m_dir / "E").string();
    ASSERT_EQ(Invoke({"scan", catalogue, tree, "--name", "Copy"}).exitCode, 0);
    // The file goes between the second and the third scan, so "Mixed" and "Copy" are alike and
    // "Later" lacks exactly this one file, which is what the diff cases count on.
    std::filesystem::remove(m_dir / "E" / "Привет" / "Файл.txt");
    ASSERT_EQ(Invoke({"scan", catalogue, tree, "--name", "Later"}).exitCode, 0);
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> lines;  // each must be in the output
        std::string absent;
    };
    // The files are a few bytes long, hence --min-size 0, without which dupes would leave them
    // out. Swapping the two mirrors of diff turns the same file from "<" into ">".
    const Case cases[] = {
        {{"dupes", catalogue, "--min-size", "0", "--mirror", "Mixed", "--mirror", "Copy"},
         {"    Mixed:\\Привет\\Файл.txt\n", "    Copy:\\Привет\\Файл.txt\n", "    Copy:\\😀.png\n"},
         "??????"},
        {{"dupes", catalogue, "--min-size", "0", "--mirror", "Mixed", "--mirror", "Copy", "--stored"},
         {"    Mixed:\\??????\\????.txt\n"},
         "Привет"},
        {{"dupes", catalogue, "--min-size", "0", "--mirror", "Copy", "--mirror", "Later", "--format", "tsv"},
         {"\tLater\t:\\\\😀.png\n"},
         "??????"},
        {{"diff", catalogue, "Mixed", "Later"}, {"< :\\Привет\\Файл.txt 4\n", "1 only in \"Mixed\""}, ""},
        {{"diff", catalogue, "Later", "Mixed"}, {"> :\\Привет\\Файл.txt 4\n"}, ""},
        {{"diff", catalogue, "Mixed", "Later", "--stored"}, {"< :\\??????\\????.txt 4\n"}, "Привет"},
        {{"diff", catalogue, "Mixed", "Later", "--format", "json"},
         {"{\"kind\": \"<\", \"path\": \":\\\\Привет\\\\Файл.txt\", \"sizeA\": 4, \"sizeB\": null}"},
         ""},
    };
    for (const Case& c : cases) {
        const Run run = Invoke(c.args);
        EXPECT_EQ(run.exitCode, 0) << c.args[0] << " " << run.err;
        for (const std::string& line : c.lines)
            EXPECT_NE(run.out.find(line), std::string::npos) << c.args[0] << ": " << line << " in\n"
                                                             << run.out;
        // An empty string is found at position 0 of any text, so a case with nothing to rule out
        // has to skip this check or it would fail.
        if (!c.absent.empty()) {
            EXPECT_EQ(run.out.find(c.absent), std::string::npos) << c.args[0] << ":\n" << run.out;
        }
    }
}

TEST_F(CliOriginalNamesTest, OriginalsMatchByTheirFoldedLetters)
{
    // U+212A (Kelvin sign) and U+017F (long s) fold to "k" and "s"; the third lacks both.
    WriteFile(m_catalogue,
              "/vdx11/\r\n<M>\r\n:\\?elvin.txt/1\r\n:\\?ong.txt/2\r\n:\\????.txt/3\r\n</end of file/>\r\n");
    // Gives the originals through the companion file instead of a scan, as a list in which the
    // stored name comes first and the original third, with "|" between the fields.
    WriteFile(CompanionPath(m_catalogue),
              R"({"format": "Vellumdex mirror records", "version": 1, "mirrors": {"M": {"originalNames":
                 "?elvin.txt|0|\u212Aelvin.txt|?ong.txt|0|\u017Fong.txt|????.txt|0|Ноты.txt"}}})");
    struct Case {
        const char* pattern;
        const char* count;
    };
    // "kelvin" and "ELVIN" both reach the name that starts with U+212A, and "song" the one with
    // U+017F. "NOTY" finds nothing because Cyrillic letters are not matched by Latin ones that
    // sound alike, and "txt" hits all three names.
    const Case cases[] = {{"kelvin", "1\n"}, {"ELVIN", "1\n"}, {"song", "1\n"}, {"ong.txt", "1\n"},
                          {"ноты", "1\n"},   {"NOTY", "0\n"},  {"txt", "3\n"}};
    for (const Case& c : cases) {
        const Run run = Invoke({"search", m_catalogue.string(), c.pattern, "--count"});
        EXPECT_EQ(run.exitCode, 0) << c.pattern << run.err;
        EXPECT_EQ(run.out, c.count) << c.pattern;
        EXPECT_EQ(run.err, "") << c.pattern;
    }
}

// "Архив" and "Книги" are both stored as "?????": a command given one
// never acts on the other, and the stored form typed as it is still works.
TEST_F(CliOriginalNamesTest, ALookAlikeNameNeverFindsAnotherMirror)
{
    const std::string drive = (m_dir / "E").string();
    ASSERT_EQ(Invoke({"scan", m_catalogue.string(), drive, "--name", "Архив"}).exitCode, 0);
    const std::string catalogue = ReadFile(m_catalogue);
    // The literal is split before ">" because two question marks followed by ">" form a trigraph,
    // which a compiler that honours trigraphs would turn into a brace.
    ASSERT_NE(catalogue.find("<?????"
                             ">"),
              std::string::npos);
    // Both commands that change something and commands that just read are tried, each with a name
    // of five letters that would be stored just like the existing one.
    const std::vector<std::vector<std::string>> commands = {
        {"remove", m_catalogue.string(), "Книги"},
        {"note", m_catalogue.string(), "Книги", "--note", "x"},
        {"update", m_catalogue.string(), "Книги", drive},
        {"info", m_catalogue.string(), "Книги"},
        {"tree", m_catalogue.string(), "Книги"},
    };
    for (const std::vector<std::string>& command : commands) {
        const Run refused = Invoke(command);
        EXPECT_EQ(refused.exitCode, 1) << command[0] << refused.err;
        // The refusal names the mirror that is really there, so the user sees which one the stored
        // form belongs to.
        EXPECT_NE(refused.err.find("Архив"), std::string::npos) << command[0] << refused.err;
        EXPECT_EQ(refused.out, "") << command[0];
    }
    EXPECT_EQ(ReadFile(m_catalogue), catalogue);
    EXPECT_TRUE(LoadMirrorRecords(m_catalogue).records.at("?????").note.isEmpty());

    EXPECT_EQ(Invoke({"note", m_catalogue.string(), "Архив", "--note", "mine"}).exitCode, 0);
    EXPECT_EQ(LoadMirrorRecords(m_catalogue).records.at("?????").note, QStringLiteral("mine"));
    EXPECT_EQ(Invoke({"update", m_catalogue.string(), "Архив", drive}).exitCode, 0);
    // An update scans the mirror anew, yet the note written by hand has to outlive it.
    EXPECT_EQ(LoadMirrorRecords(m_catalogue).records.at("?????").note, QStringLiteral("mine"));
    // The name in full stays through the update: the look-alike is still refused.
    EXPECT_EQ(Invoke({"remove", m_catalogue.string(), "Книги"}).exitCode, 1);
    EXPECT_EQ(Invoke({"remove", m_catalogue.string(), "Архив"}).exitCode, 0);
    EXPECT_EQ(ReadFile(m_catalogue), kEmptyCatalogue);
}

// A mirror whose name lost characters before full names were kept answers
// only to its stored form.
TEST_F(CliOriginalNamesTest, AStoredFormWithoutItsFullNameAnswersOnlyToItself)
{
    WriteFile(m_catalogue,
              "/vdx11/\r\n<?????"
              ">\r\n:\\a/1\r\n</end of file/>\r\n");
    const Run refused = Invoke({"note", m_catalogue.string(), "Книги", "--note", "x"});
    EXPECT_EQ(refused.exitCode, 1);
    // With no full name on record the message can quote nothing but the stored form.
    EXPECT_NE(refused.err.find("\"?????\""), std::string::npos) << refused.err;
    EXPECT_EQ(Invoke({"note", m_catalogue.string(), "?????", "--note", "x"}).exitCode, 0);
    EXPECT_EQ(LoadMirrorRecords(m_catalogue).records.at("?????").note, QStringLiteral("x"));
}

}  // namespace
}  // namespace vdx
