// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "catalogue/CatalogueCommands.h"

#include "catalogue/CatalogueTestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vdx {
namespace {

using Outcome = OpenedCatalogue::Outcome;

// Only a lower-case ".bup" at the very end of the name counts as already there. "disks.bup.txt"
// therefore gains another one, and a ".bup" in a folder's name does not help the file inside it.
TEST(WithCatalogueExtension, AppendsUnlessTheNameMatchesStarDotBup)
{
    const std::pair<std::string, std::string> cases[] = {
        {"disks", "disks.bup"},
        {"disks.bup", "disks.bup"},
        {"disks.BUP", "disks.BUP.bup"},  // the match is case-sensitive
        {"disks.bup.txt", "disks.bup.txt.bup"},
        {"/home/me/old.bup/disks", "/home/me/old.bup/disks.bup"},
        {"[x]*.bup", "[x]*.bup"},  // the name is text, not a pattern
        {".bup", ".bup"},
    };
    for (const auto& [chosen, expected] : cases)
        EXPECT_EQ(WithCatalogueExtension(chosen), expected) << chosen;
}

class ReadMirrorNamesTest : public TempFolderTest {
protected:
    // Puts the content in "c.bup" and reads it back with no limit on the names. WriteFile
    // truncates, so a row of the table cannot see bytes left by the row before it.
    OpenedCatalogue Read(std::string_view content)
    {
        WriteFile(m_dir / "c.bup", content);
        return ReadMirrorNames(m_dir / "c.bup");
    }
};

// The rows pin down where a line ends: at CR LF or at a lone CR, but not at a lone LF. So in
// "/vdx11/\n<a>\n" the first line is the whole text, which is not the magic line, and the file is
// refused. In the lone LF row, "<a>" is the tail of an entry line and only "b" is a header.
TEST_F(ReadMirrorNamesTest, ReadsAsOpenDoes)
{
    struct Case {
        const char* what;
        std::string content;
        Outcome outcome;
        // The expected names stand in file order, without their brackets and with duplicates kept.
        std::vector<std::string> names;
    } const cases[] = {
        {"worked example", kWorkedExample, Outcome::Opened, {"Holiday", "Music"}},
        {"new catalogue", kEmptyCatalogue, Outcome::Opened, {}},
        {"magic line only", "/vdx11/\r\n", Outcome::Opened, {}},
        {"magic line without terminator", "/vdx11/", Outcome::Opened, {}},
        {"no end line", "/vdx11/\r\n<a>\r\n:\\x/1\r\n<b>", Outcome::Opened, {"a", "b"}},
        {"duplicates", "/vdx11/\r\n<a>\r\n<a>\r\n</end of file/>\r\n", Outcome::Opened, {"a", "a"}},
        {"after the end line", "/vdx11/\r\n<a>\r\n</end of file/>\r\n<b>\r\n", Outcome::Opened, {"a"}},
        {"odd headers",
         "/vdx11/\r\n<>\r\n<a>b>\r\n<a/b>\r\n< x >\r\n",
         Outcome::Opened,
         {"", "a>b", "a/b", " x "}},
        {"entries are not names", "/vdx11/\r\n:\\<a>/1\r\n<b>/2\r\n", Outcome::Opened, {}},
        {"a lone LF ends no line", "/vdx11/\r\n:\\x\n<a>\r\n<b>\r", Outcome::Opened, {"b"}},
        {"CR line ends", "/vdx11/\r<a>\r:\\x/1\r<b>\r</end of file/>\r<c>\r", Outcome::Opened, {"a", "b"}},
        {"code-page bytes kept",
         "/vdx11/\r\n<Skivor \xE5\xE4\xF6>\r\n",
         Outcome::Opened,
         {"Skivor \xE5\xE4\xF6"}},
        {"upper-case magic", "/VDX11/\r\n<a>\r\n", Outcome::NotACatalogue, {}},
        {"magic with a blank", "/vdx11/ \r\n<a>\r\n", Outcome::NotACatalogue, {}},
        {"empty first line", "\r\n/vdx11/\r\n", Outcome::NotACatalogue, {}},
        {"LF line ends", "/vdx11/\n<a>\n", Outcome::NotACatalogue, {}},
        {"legacy catalogue", "/qt2/\r\n<a>\r\n", Outcome::NotACatalogue, {}},
    };
    for (const Case& c : cases) {
        OpenedCatalogue opened = Read(c.content);
        EXPECT_EQ(opened.outcome, c.outcome) << c.what;
        EXPECT_EQ(opened.mirrorNames, c.names) << c.what;
    }
}

// Commands that need only some names stop reading once they have them.
TEST_F(ReadMirrorNamesTest, StopsAfterAsManyNamesAsAskedFor)
{
    WriteFile(m_dir / "c.bup", "/vdx11/\r\n<b>\r\n<a>\r\n<c>\r\n</end of file/>\r\n");
    const std::vector<std::string> all = {"b", "a", "c"};
    for (size_t wanted : {0, 1, 2, 5}) {
        OpenedCatalogue opened = ReadMirrorNames(m_dir / "c.bup", wanted);
        EXPECT_EQ(opened.outcome, Outcome::Opened);
        // For 5 wanted names the minimum is 3, so the expected range ends at the end of the
        // vector. Without it, the iterator would run past the last element.
        const size_t listed = std::min(wanted, all.size());
        EXPECT_EQ(opened.mirrorNames, std::vector<std::string>(all.begin(), all.begin() + long(listed)));
    }
    WriteFile(m_dir / "other.bup", "Hello\r\n<a>\r\n");
    // Asking for no names still reads the first line, so the file is refused rather than opened
    // with an empty list.
    EXPECT_EQ(ReadMirrorNames(m_dir / "other.bup", 0).outcome, Outcome::NotACatalogue);
}

// A refusal has to carry the full path in double quotes and the reason, and must leave the list of
// names empty.
TEST_F(ReadMirrorNamesTest, RefusalsNameTheFileAndTheReason)
{
    struct Case {
        const char* what;
        std::filesystem::path file;
        Outcome outcome;
        std::string reason;
    } const cases[] = {
        {"missing", m_dir / "missing.bup", Outcome::Unreadable, "No such file or directory"},
        {"folder", m_dir, Outcome::Unreadable, "Is a directory"},
        {"empty", m_dir / "empty.bup", Outcome::Unreadable, "is empty"},
        {"no catalogue", m_dir / "other.bup", Outcome::NotACatalogue,
         "is not a Vellumdex catalogue: its first line is not /vdx11/"},
    };
    // The table above only holds paths, so these files need to exist by the time the loop runs.
    // "missing.bup" is never written, which is what its row relies on.
    WriteFile(m_dir / "empty.bup", "");
    WriteFile(m_dir / "other.bup", "Hello\r\n");
    for (const Case& c : cases) {
        OpenedCatalogue opened = ReadMirrorNames(c.file);
        EXPECT_EQ(opened.outcome, c.outcome) << c.what;
        EXPECT_TRUE(opened.mirrorNames.empty()) << c.what;
        const std::string& message = opened.error.message;
        EXPECT_NE(message.find("\"" + c.file.string() + "\""), std::string::npos) << message;
        // The reason is searched for as a part of the message, so the wording around it may change
        // without breaking the test.
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
}

}  // namespace
}  // namespace vdx
