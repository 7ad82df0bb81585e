// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "catalogue/CatalogueFormat.h"

#include "catalogue/CatalogueTestFiles.h"
#include "io/LineReader.h"

#include <gtest/gtest.h>

namespace vdx {
namespace {

// One line of a catalogue with the answers expected from both header tests. The whole-line test
// looks for "<" at the start and ">" at the end, and the two must be different characters: "<>"
// passes, "<" does not.
struct HeaderCase {
    std::string line;
    bool wholeLine;
    // Applies the same bracket check to the text before the first "/". "<a>/12" passes because
    // that text is "<a>", while "<a/b>" fails because it is "<a".
    bool firstField;
    std::string name;  // NameOfHeader, for lines that pass the whole-line test
};

TEST(CatalogueFormat, HeaderTests)
{
    const HeaderCase cases[] = {
        {"<Holiday>", true, true, "Holiday"},
        {"<a>b>", true, true, "a>b"},
        {"<>", true, true, ""},
        {"< spaced >", true, true, " spaced "},
        {"<*?#[]>", true, true, "*?#[]"},
        {"</end of file/>", true, false, "/end of file/"},  // readers test the end line first
        {"<a/b>", true, false, "a/b"},  // hand-edited: a "/" in the name
        {"<a>/12", false, true, ""},  // first field "<a>"
        {"/vdx11/", false, false, ""},
        {"/VDX11/", false, false, ""},
        {":\\notes.txt/3", false, false, ""},
        {"<", false, false, ""},
        {">", false, false, ""},
        {"", false, false, ""},
        {"<Music", false, false, ""},
        {" <Music>", false, false, ""},
        {"<Music> ", false, false, ""},
    };
    for (const HeaderCase& c : cases) {
        EXPECT_EQ(PassesWholeLineTest(c.line), c.wholeLine) << c.line;
        EXPECT_EQ(PassesFirstFieldTest(c.line), c.firstField) << c.line;
        // Exactly one character comes off at either end, so "<a>b>" gives "a>b" and the blanks in
        // "< spaced >" stay.
        if (c.wholeLine) {
            EXPECT_EQ(NameOfHeader(c.line), c.name) << c.line;
        }
    }
}

// Building a header from a name and taking the name out again must give the same name, even if it
// is empty or holds brackets or a slash.
TEST(CatalogueFormat, ExactTestAndHeaderOfAgree)
{
    const std::string names[] = {"Holiday", "a>b", "", " x ", "a/b", "[*]"};
    for (const std::string& name : names) {
        std::string header = HeaderOf(name);
        EXPECT_EQ(header, "<" + name + ">");
        EXPECT_EQ(NameOfHeader(header), name);
        EXPECT_TRUE(PassesExactTest(header, name)) << name;
    }
    EXPECT_FALSE(PassesExactTest("<holiday>", "Holiday"));  // exact, not case-blind
    EXPECT_FALSE(PassesExactTest("<Holiday >", "Holiday"));  // nothing trimmed
    EXPECT_FALSE(PassesExactTest("(Holiday)", "Holiday"));
    // The header for this name would be "<end of file>". The slashes make the end line a different
    // text.
    EXPECT_FALSE(PassesExactTest("</end of file/>", "end of file"));
}

// The size is whatever follows the first slash, left as text: "a/b/c" gives "a" and "b/c". A line
// without a slash is all path and has an empty size.
TEST(CatalogueFormat, SplitEntryAtTheFirstSlash)
{
    struct Case {
        std::string line, path, size;
    } const cases[] = {
        {":\\img\\index.htm/1380", ":\\img\\index.htm", "1380"},
        {":\\a.txt/0", ":\\a.txt", "0"},
        {":\\big.iso/-2147483648", ":\\big.iso", "-2147483648"},
        {"a/b/c", "a", "b/c"},
        {"no slash", "no slash", ""},
        {"/", "", ""},
    };
    for (const Case& c : cases) {
        EntryFields fields = SplitEntry(c.line);
        EXPECT_EQ(fields.path, c.path) << c.line;
        EXPECT_EQ(fields.size, c.size) << c.line;
        EXPECT_EQ(FirstField(c.line), c.path) << c.line;
    }
}

// Classifies every line of the worked example the way the readers do.
TEST(CatalogueFormat, WorkedExampleLinesAreToldApart)
{
    LineReader reader;
    reader.openBuffer(kWorkedExample);
    std::vector<std::string> kinds;
    std::string_view line;
    while (reader.next(line)) {
        // The magic and end lines have to be compared before the other tests. Both fail the
        // first-field test, so the end line would otherwise be taken for an entry with the size
        // "end of file/>".
        if (line == kMagicLine)
            kinds.push_back("magic");
        else if (line == kEndLine)
            kinds.push_back("end");
        else if (PassesFirstFieldTest(line))
            kinds.push_back("header " + std::string(NameOfHeader(line)));
        else
            kinds.push_back("entry " + std::string(SplitEntry(line).size));
    }
    const std::vector<std::string> expected = {"magic",   "header Holiday", "entry 48213",   "entry 1380",
                                               "entry 3", "header Music",   "entry 4194304", "end"};
    EXPECT_EQ(kinds, expected);
}

class CreateEmptyCatalogueTest : public TempFolderTest {};

// The count is 7 characters for the magic line, 15 for the end line and 2 for each CR LF: 7 + 2 +
// 15 + 2 = 26.
TEST_F(CreateEmptyCatalogueTest, WritesTheTwoLinesIn26Bytes)
{
    std::filesystem::path file = m_dir / "disks.bup";
    // A MaybeError that tests true holds an error, so false means success here.
    ASSERT_FALSE(CreateEmptyCatalogue(file));
    EXPECT_EQ(ReadFile(file), "/vdx11/\r\n</end of file/>\r\n");
    EXPECT_EQ(std::filesystem::file_size(file), 26u);
}

TEST_F(CreateEmptyCatalogueTest, EmptiesAnExistingFile)
{
    std::filesystem::path file = m_dir / "disks.bup";
    // The old content is longer than the new one, so a file that was not truncated would show a
    // tail of old lines.
    WriteFile(file, kWorkedExample);
    ASSERT_FALSE(CreateEmptyCatalogue(file));
    EXPECT_EQ(ReadFile(file), kEmptyCatalogue);
}

TEST_F(CreateEmptyCatalogueTest, ReportsTheFileAndTheReason)
{
    std::filesystem::path file = m_dir / "missing folder" / "disks.bup";
    MaybeError error = CreateEmptyCatalogue(file);
    // This has to stop the test on failure, because the lines below dereference the error.
    ASSERT_TRUE(error);
    EXPECT_NE(error->message.find(file.string()), std::string::npos) << error->message;
    EXPECT_NE(error->message.find("No such file or directory"), std::string::npos) << error->message;
}

}  // namespace
}  // namespace vdx
