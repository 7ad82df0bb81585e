// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "lang/LanguageFile.h"
#include "lang/TextTable.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace vdx {
namespace {

// Nine windows; a few controls with captions, and Text1 without one.
class FakeWindows : public LanguageTarget {
public:
    // The order of the checks decides the answer. The window number comes first, so Text1 on
    // window 10 is NoSuchForm. Text1 must be caught before the look into kControls, which does not
    // hold it, or it would come out as NoSuchControl instead of NoCaption.
    Lookup setControlCaption(int form, std::string_view control, std::string_view caption) override
    {
        if (form < 1 || form > 9)
            return Lookup::NoSuchForm;
        std::string name(control);
        if (name == "Text1")
            return Lookup::NoCaption;
        if (!kControls.count(name))
            return Lookup::NoSuchControl;
        // Keyed by window and name, so Label1 on two windows keeps two captions, and a later line
        // for the same control replaces the earlier one. The caption is copied because a view does
        // not keep the characters it points to.
        controlCaptions[{form, name}] = std::string(caption);
        return Lookup::Found;
    }
    bool setFormCaption(int form, std::string_view caption) override
    {
        if (form < 1 || form > 9)
            return false;
        formCaptions[form] = std::string(caption);
        return true;
    }
    // Gives nothing back, unlike the two setters above, so a number outside the table cannot be
    // reported as a failed lookup.
    void setText(int index, std::string_view text) override { texts.setText(index, std::string(text)); }

    // One set of names serves all nine windows. Names are compared exactly, which is why "Men2 "
    // with a space at its end is not found.
    const std::set<std::string> kControls{"Men2", "Label1", "Command1"};
    std::map<std::pair<int, std::string>, std::string> controlCaptions;
    std::map<int, std::string> formCaptions;
    TextTable texts;
};

TEST(ApplyLanguageLine, AppliesEachSection)
{
    FakeWindows windows;
    // A false result means no error. The key ends at the first "=", so the value keeps the second
    // one and becomes "a=b".
    EXPECT_FALSE(ApplyLanguageLine("Form1.Men2=a=b", LanguageSection::Controls, windows));
    EXPECT_EQ((windows.controlCaptions[{1, "Men2"}]), "a=b");
    // What follows the second dot plays no part in finding the control: "Men2.x" still sets Men2
    // and replaces the "a=b" from before.
    EXPECT_FALSE(ApplyLanguageLine("Form1.Men2.x=Open", LanguageSection::Controls, windows));
    EXPECT_EQ((windows.controlCaptions[{1, "Men2"}]), "Open");
    // The window number is found without the word "Form" in front of it: "Frm_3" is window 3.
    EXPECT_FALSE(ApplyLanguageLine("Frm_3.Label1=x", LanguageSection::Controls, windows));
    EXPECT_EQ((windows.controlCaptions[{3, "Label1"}]), "x");
    EXPECT_FALSE(ApplyLanguageLine("Form6=Settings", LanguageSection::Forms, windows));
    EXPECT_EQ(windows.formCaptions[6], "Settings");
    // Filled beforehand, so the empty text read back below proves that "12=" overwrote it and not
    // that nothing was ever stored.
    windows.texts.setText(12, "old");
    EXPECT_FALSE(ApplyLanguageLine("12=", LanguageSection::Vars, windows));
    EXPECT_EQ(windows.texts.text(12), "");
    // The highest number the table takes; 1001 below is already outside.
    EXPECT_FALSE(ApplyLanguageLine("1000=last", LanguageSection::Vars, windows));
    EXPECT_EQ(windows.texts.text(1000), "last");
    EXPECT_FALSE(ApplyLanguageLine("1=a\nb", LanguageSection::Vars, windows));
    EXPECT_EQ(windows.texts.text(1), "a\nb");
    // Outside the table: ignored.
    EXPECT_FALSE(ApplyLanguageLine("1001=x", LanguageSection::Vars, windows));
    EXPECT_FALSE(ApplyLanguageLine("-1=x", LanguageSection::Vars, windows));
    // Too large for a 64-bit integer. It must be ignored like 1001, neither reported as an error
    // nor wrapped round to a number inside the table.
    EXPECT_FALSE(ApplyLanguageLine("99999999999999999999999=x", LanguageSection::Vars, windows));
}

TEST(ApplyLanguageLine, FailedLookupsGiveTheLoadersMessages)
{
    struct Case {
        const char* line;
        LanguageSection section;
        const char* message;
    } cases[] = {
        {"Form10.Label1=x", LanguageSection::Controls,
         "Detected error while loading language: Subscript out of range = 9\nForm no. 10 not found.\nExiting "
         "program"},
        {"Form0.Label1=x", LanguageSection::Controls,
         "Detected error while loading language: Subscript out of range = 9\nForm no. 0 not found.\nExiting "
         "program"},
        {"Form12=x", LanguageSection::Forms,
         "Detected error while loading language: Subscript out of range = 9\nForm no. 12 not found.\nExiting "
         "program"},
        {"Form1.Men2 =Open", LanguageSection::Controls,
         "Detected error while loading language: Control 'Men2 ' not found = 730\nExiting program"},
    };
    for (const Case& c : cases) {
        // Made anew for each row, so no caption from one case can help the next.
        FakeWindows windows;
        MaybeError failure = ApplyLanguageLine(c.line, c.section, windows);
        ASSERT_TRUE(failure) << c.line;
        // This kind sets a failed lookup apart from a malformed line; the test after this one
        // demands that its lines do not have it.
        EXPECT_EQ(failure->kind, Error::Kind::NotFound) << c.line;
        // The whole message is compared, line breaks and quoted control name included, so any
        // change to the wording shows up here.
        EXPECT_EQ(failure->message, c.message);
    }
}

TEST(ApplyLanguageLine, MalformedLinesSayWhatIsWrong)
{
    // Each row gives a fragment the message must contain, not the whole of it. The section matters
    // as much as the line: "Form1.5=x" is read under Forms, where "1.5" is no window number, while
    // under Controls the dot would part a window from a control.
    struct Case {
        const char* line;
        LanguageSection section;
        const char* mentions;
    } cases[] = {
        {"no equals sign", LanguageSection::Vars, "\"=\""},
        {"=value", LanguageSection::Controls, "empty"},
        {"Form1Men2=x", LanguageSection::Controls, "\".\""},
        {"Frm.Label1=x", LanguageSection::Controls, "names no window"},
        {"FormX.Label1=x", LanguageSection::Controls, "names no window"},
        {"Form=x", LanguageSection::Forms, "names no window"},
        {"Form1.5=x", LanguageSection::Forms, "names no window"},
        {"abc=x", LanguageSection::Vars, "no text number"},
        {"1.5=x", LanguageSection::Vars, "no text number"},
        {"Form3.Text1=x", LanguageSection::Controls, "no caption"},
    };
    for (const Case& c : cases) {
        FakeWindows windows;
        MaybeError failure = ApplyLanguageLine(c.line, c.section, windows);
        ASSERT_TRUE(failure) << c.line;
        // The Text1 row gets as far as the lookup and comes back as NoCaption. That control
        // exists, so the error must not be of the kind used for missing ones.
        EXPECT_NE(failure->kind, Error::Kind::NotFound) << c.line;
        EXPECT_NE(failure->message.find(c.mentions), std::string::npos) << failure->message;
    }
}

class LanguageFileTest : public ::testing::Test {
protected:
    // The content has to reach the disk byte for byte, since the tests depend on the difference
    // between "\r\n" and a lone "\n".
    std::filesystem::path write(const std::string& name, const std::string& content)
    {
        return vdx::testing::WriteBytes(m_dir / name, content);
    }
    vdx::testing::TempDir m_dir;
};

TEST_F(LanguageFileTest, SectionsCarryOverAndTextsStayAcrossLoads)
{
    FakeWindows windows;
    // The caller keeps the section and passes it to each load, which starts from it and leaves it
    // at the last header read.
    LanguageSection section = LanguageSection::Controls;
    auto first =
        write("first.lng",
              "Form1.Men2=Open\r\n[Forms]\r\nForm1=Vellumdex\r\n[Vars]\r\n20=Lists need a catalogue\r\n"
              "[vars]=not a header\r\n \r\n\r\n");
    // "[vars]" is no header: in the Vars section it is a bad key.
    MaybeError error = ApplyLanguageFile(first, section, windows);
    ASSERT_TRUE(error);
    EXPECT_NE(error->kind, Error::Kind::Unreadable);
    EXPECT_NE(error->message.find("line 6"), std::string::npos) << error->message;

    auto good = write(
        "good.lng",
        "Form1.Men2=Open\r\n[Forms]\r\nForm1=Vellumdex\r\n[Vars]\r\n20=Lists need a catalogue\r\n\r\n  \r\n");
    // Set back because the failed load may have moved it on. The file opens with a control line
    // before any header, which can only be read in the Controls section.
    section = LanguageSection::Controls;
    // The empty line and the one of two spaces at the end must be skipped, not reported as lines
    // without "=".
    ASSERT_FALSE(ApplyLanguageFile(good, section, windows));
    EXPECT_EQ(section, LanguageSection::Vars);
    EXPECT_EQ(windows.formCaptions[1], "Vellumdex");
    EXPECT_EQ(windows.texts.text(20), "Lists need a catalogue");

    // The next file starts in the section the last one ended in.
    auto second = write("second.lng", "4=Search needs a catalogue\r\n");
    // This file has no header, so its line is a text only because the section is still Vars. Under
    // Controls the key "4" would fail for want of a dot.
    ASSERT_FALSE(ApplyLanguageFile(second, section, windows));
    EXPECT_EQ(windows.texts.text(4), "Search needs a catalogue");
    EXPECT_EQ(windows.texts.text(20), "Lists need a catalogue");
}

TEST_F(LanguageFileTest, HeadersMustStandAloneAndExact)
{
    FakeWindows windows;
    LanguageSection section = LanguageSection::Vars;
    // The space in front keeps this from being a header, so it is read as a line of the Vars
    // section and fails there, having no "=".
    auto file = write("x.lng", " [Vars]\r\n");
    MaybeError error = ApplyLanguageFile(file, section, windows);
    ASSERT_TRUE(error);
    EXPECT_NE(error->message.find("x.lng"), std::string::npos);
    EXPECT_NE(error->message.find("line 1"), std::string::npos);
}

TEST_F(LanguageFileTest, MissingOrEmptyFilesAreErrors)
{
    FakeWindows windows;
    LanguageSection section = LanguageSection::Controls;
    MaybeError missing = ApplyLanguageFile(m_dir / "Klingon.lng", section, windows);
    ASSERT_TRUE(missing);
    // A missing file and an empty one share this kind, while a bad line inside a readable file
    // must have another, as the first test of this fixture checks.
    EXPECT_EQ(missing->kind, Error::Kind::Unreadable);
    EXPECT_NE(missing->message.find("Klingon.lng"), std::string::npos);
    MaybeError empty = ApplyLanguageFile(write("empty.lng", ""), section, windows);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->kind, Error::Kind::Unreadable);
    EXPECT_NE(empty->message.find("empty"), std::string::npos);
}

TEST_F(LanguageFileTest, ALoneLineFeedStaysInsideAValue)
{
    FakeWindows windows;
    LanguageSection section = LanguageSection::Vars;
    // Only "\r\n" ends a line here. Were the lone "\n" taken as an end too, "second" would be a
    // line of its own without "=" and the load would fail.
    ASSERT_FALSE(ApplyLanguageFile(write("lf.lng", "26=first\nsecond\r\n"), section, windows));
    EXPECT_EQ(windows.texts.text(26), "first\nsecond");
}

}  // namespace
}  // namespace vdx
