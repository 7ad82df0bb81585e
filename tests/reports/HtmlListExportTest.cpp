// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/HtmlListExport.h"

#include "search/MirrorScope.h"
#include "support/TestFiles.h"
#include "text/NumberText.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace vdx {
namespace {

using vdx::testing::CrLfLinesOf;
using vdx::testing::ReadBytes;
using vdx::testing::TempDir;
using vdx::testing::WriteLines;

// The tests export a small catalogue to an HTML page and compare the page line by line or byte by
// byte. SetUp fills one request and one hook, a test changes the fields it is about, and Export
// runs ExportHtmlList and reads the target back. Row and Page build the expected lines from the
// same frame and row template that SetUp installs, so these must change together. Further tests
// check how templates are cut, how sizes are written and what a failure leaves on disk.
class HtmlListExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The files are deliberately out of order by name, so that sorted and unsorted pages
        // differ, and a.txt is there to be filtered out.
        m_request.catalogue =
            WriteLines(m_dir / "c.bup",
                       {"/vdx11/", "<CD2>", ":\\x\\c.MP3/512000", "<CD1>", ":\\music\\b.mp3/3500000",
                        ":\\music\\a.mp3/2048000", ":\\a.txt/100", "</end of file/>"});
        m_request.templates = HtmlListTemplates::FromText(
            "<html><body><table border=1>\r\n[LISTINPUT]\r\n</table></body></html>",
            "<tr><td>{|}file{|}</td><td>{|}drive{|}</td><td>{|}sizemb{|}</td></tr>");
        m_request.filters = {"*.mp3"};
        m_request.target = m_dir / "list.htm";
        // The hook reads m_scope and m_list at each call, so a test can change either after SetUp
        // and the next export follows it.
        m_hooks.mirrorInScope = [this](std::string_view name, bool previous) {
            return MirrorInScope(name, m_scope, m_list, previous);
        };
    }
    // A MaybeError that holds a value means failure. The page is still read back then, so the
    // comparison in the test fails as well.
    std::vector<std::string> Export()
    {
        MaybeError error = ExportHtmlList(m_request, m_hooks);
        EXPECT_FALSE(error) << (error ? error->message : "");
        return CrLfLinesOf(ReadBytes(m_request.target));
    }
    // Each token of the row template is written as a line of its own, so the four literal pieces
    // and three values make seven lines.
    static std::vector<std::string> Row(const std::string& file, const std::string& drive,
                                        const std::string& size)
    {
        return {"<tr><td>", file, "</td><td>", drive, "</td><td>", size, "</td></tr>"};
    }
    // The frame has a line break on each side of its marker, and each write ends in another, which
    // leaves an empty line after the head and before the tail. The heading is an ordinary row with
    // captions for values.
    std::vector<std::string> Page(std::initializer_list<std::vector<std::string>> rows)
    {
        std::vector<std::string> page = {"<html><body><table border=1>", ""};
        for (const auto& row : std::initializer_list<std::vector<std::string>>{
                 Row("<b>File:</b>", "<b>Drive:</b>", "<b>Size:</b>")})
            page.insert(page.end(), row.begin(), row.end());
        for (const auto& row : rows)
            page.insert(page.end(), row.begin(), row.end());
        page.push_back("");
        page.push_back("</table></body></html>");
        return page;
    }

    TempDir m_dir;
    HtmlListRequest m_request;
    MirrorReadingHooks m_hooks;
    MirrorScope m_scope = MirrorScope::AllMirrors;
    std::vector<MirrorListItem> m_list = {{"CD1", false}, {"CD2", false}};
};

TEST_F(HtmlListExportTest, WritesTheWorkedExampleLineByLine)
{
    std::vector<std::string> lines = Export();
    // Head and tail give two lines each, and the heading and three files seven each: 4 + 4 * 7 =
    // 32.
    EXPECT_EQ(lines.size(), 32u);
    // Sizes are bytes / 1024000 to two decimals, so 3500000 bytes give 3.417..., written 3.42. The
    // name c.MP3 passes "*.mp3", as filters ignore case.
    EXPECT_EQ(
        lines,
        Page({Row("c.MP3", "CD2", "0.5Mb"), Row("b.mp3", "CD1", "3.42Mb"), Row("a.mp3", "CD1", "2Mb")}));
    EXPECT_FALSE(std::filesystem::exists(m_dir / "list.htm.part"));
}

TEST_F(HtmlListExportTest, SortedRowsFollowTheFirstValue)
{
    // Each row begins with the same literal "<tr><td>", so the file name is the first thing that
    // tells them apart. The heading is not sorted in.
    m_request.sorted = true;
    EXPECT_EQ(
        Export(),
        Page({Row("a.mp3", "CD1", "2Mb"), Row("b.mp3", "CD1", "3.42Mb"), Row("c.MP3", "CD2", "0.5Mb")}));

    // Letters compare without regard to case, whatever the locale: "Zoo"
    // comes after "b" even where capitals sort first by character code.
    m_request.catalogue = WriteLines(
        m_dir / "c.bup", {"/vdx11/", "<CD1>", ":\\Zoo.mp3/0", ":\\b.mp3/0", ":\\A.mp3/0", ":\\B.mp3/0"});
    // "b.mp3" and "B.mp3" compare equal and stay in catalogue order.
    EXPECT_EQ(Export(),
              Page({Row("A.mp3", "CD1", "0Mb"), Row("b.mp3", "CD1", "0Mb"), Row("B.mp3", "CD1", "0Mb"),
                    Row("Zoo.mp3", "CD1", "0Mb")}));
}

// Sets the locale the sorted list follows for as long as it lives.
class DefaultLocale {
public:
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(m_saved); }

private:
    // A default-constructed QLocale takes the default of the moment. Members are initialised
    // before the constructor body runs, so this holds the old locale that the destructor puts
    // back.
    QLocale m_saved;
};

// Letters compare without regard to case in every locale, the C locale
// included; rows equal but for case keep their catalogue order. In Swedish
// "Ä" comes after "Z".
TEST_F(HtmlListExportTest, SortedRowsIgnoreCase)
{
    m_request.sorted = true;
    // The catalogue holds single-byte text, in which \xC4 is "Ä". The escape ends at the "p"; a
    // following letter from a to f would be read as part of it.
    m_request.catalogue = WriteLines(m_dir / "c.bup",
                                     {"/vdx11/", "<CD1>", ":\\Zebra.mp3/0", ":\\b.mp3/0", ":\\\xC4pple.mp3/0",
                                      ":\\apple.mp3/0", ":\\A.mp3/0", ":\\X.mp3/0", ":\\x.mp3/0"});
    {
        // The inner braces end the life of the guard, so each block starts from the original
        // default locale.
        DefaultLocale c(QLocale::c());
        EXPECT_EQ(Export(),
                  Page({Row("A.mp3", "CD1", "0Mb"), Row("apple.mp3", "CD1", "0Mb"),
                        Row("b.mp3", "CD1", "0Mb"), Row("X.mp3", "CD1", "0Mb"), Row("x.mp3", "CD1", "0Mb"),
                        Row("Zebra.mp3", "CD1", "0Mb"), Row("\xC4pple.mp3", "CD1", "0Mb")}));
    }
    {
        // English treats "Ä" as a form of "A", so the name lands between "apple" and "b".
        DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
        EXPECT_EQ(
            Export(),
            Page({Row("A.mp3", "CD1", "0Mb"), Row("apple.mp3", "CD1", "0Mb"),
                  Row("\xC4pple.mp3", "CD1", "0Mb"), Row("b.mp3", "CD1", "0Mb"), Row("X.mp3", "CD1", "0Mb"),
                  Row("x.mp3", "CD1", "0Mb"), Row("Zebra.mp3", "CD1", "0Mb")}));
    }
    {
        DefaultLocale swedish(QLocale(QLocale::Swedish, QLocale::Sweden));
        EXPECT_EQ(Export(),
                  Page({Row("A.mp3", "CD1", "0Mb"), Row("apple.mp3", "CD1", "0Mb"),
                        Row("b.mp3", "CD1", "0Mb"), Row("X.mp3", "CD1", "0Mb"), Row("x.mp3", "CD1", "0Mb"),
                        Row("Zebra.mp3", "CD1", "0Mb"), Row("\xC4pple.mp3", "CD1", "0Mb")}));
    }
}

// Sorted rows are tagged rows cut at "{(/!\)}": a template token that holds
// the separator itself is cut too, as the sorted list box would have it.
TEST_F(HtmlListExportTest, SortedRowsAreCutAtTheTagSeparator)
{
    m_request.sorted = true;
    // The frame is only the marker, so head and tail are empty and show up as the first and last
    // empty line of the page.
    m_request.templates = HtmlListTemplates::FromText("[LISTINPUT]", "a{(/!\\)}b{|}file");
    m_request.catalogue = WriteLines(m_dir / "c.bup", {"/vdx11/", "<CD1>", ":\\x.mp3/0"});
    // The heading keeps its token whole because it does not pass through the sorted list. The row
    // does, so its token is cut after "a" and the file name no longer appears.
    EXPECT_EQ(Export(), (std::vector<std::string>{"", "a{(/!\\)}b", "<b>File:</b>", "a", "F", "", ""}));
    m_request.sorted = false;
    EXPECT_EQ(Export(),
              (std::vector<std::string>{"", "a{(/!\\)}b", "<b>File:</b>", "a{(/!\\)}b", "x.mp3", ""}));
}

TEST_F(HtmlListExportTest, EveryMatchingFilterGivesARow)
{
    // Both filters match ":\music\b.mp3", and the file is written once for each.
    m_request.filters = {"*b.mp3", "*"};
    m_request.catalogue = WriteLines(m_dir / "c.bup", {"/vdx11/", "<CD1>", ":\\music\\b.mp3/0"});
    EXPECT_EQ(Export(), Page({Row("b.mp3", "CD1", "0Mb"), Row("b.mp3", "CD1", "0Mb")}));
    // A filter must match the whole path, which begins with ":\".
    m_request.filters = {"a.mp3"};
    EXPECT_EQ(Export(), Page({}));
}

TEST_F(HtmlListExportTest, OnlySelectedMirrorsWithNoneSelectedWritesFrameAndHeader)
{
    m_scope = MirrorScope::SelectedMirrors;
    EXPECT_EQ(Export(), Page({}));
    // The index refers to m_list, where CD2 is second, although the catalogue has it first.
    m_list[1].selected = true;
    EXPECT_EQ(Export(), Page({Row("c.MP3", "CD2", "0.5Mb")}));
}

TEST_F(HtmlListExportTest, ValuesAreEscapedTemplatesAreNot)
{
    // Puts the special characters into both a mirror name and a file name.
    m_request.catalogue = WriteLines(m_dir / "c.bup", {"/vdx11/", "<A&B>", ":\\<b>\"x\"&.mp3/0"});
    std::vector<std::string> lines = Export();
    // Each character is escaped once: "<" becomes "&lt;" and not "&amp;lt;". The tags of the
    // template stay as they are.
    EXPECT_EQ(lines, Page({Row("&lt;b&gt;&quot;x&quot;&amp;.mp3", "A&amp;B", "0Mb")}));
}

// What a row template writes between head and tail, sorted or not: an empty
// one writes nothing at all; any other token is text of its own, line breaks
// included, and every write ends in CR LF.
TEST_F(HtmlListExportTest, WhatARowTemplateWritesBetweenHeadAndTail)
{
    struct Case {
        const char* what;
        const char* row;
        const char* between;
        const char* sortedBetween;  // nullptr: the same
    } const cases[] = {
        {"empty template", "", "", nullptr},
        {"only a line end", "\r\n",
         "\r\n\r\n"
         "\r\n\r\n"
         "\r\n\r\n",
         nullptr},
        {"one empty token", "{|}",
         "\r\n\r\n"
         "\r\n\r\n"
         "\r\n\r\n",
         nullptr},
        {"no placeholder", "<hr>",
         "<hr>\r\n"
         "<hr>\r\n"
         "<hr>\r\n",
         nullptr},
        {"file only", "file",
         "<b>File:</b>\r\n"
         "b.mp3\r\n"
         "a.mp3\r\n",
         "<b>File:</b>\r\n"
         "a.mp3\r\n"
         "b.mp3\r\n"},
    };
    // Plain markers replace the HTML frame, so that whatever stands between them comes from the
    // row template alone.
    m_request.templates.head = "HEAD";
    m_request.templates.tail = "TAIL";
    m_request.catalogue =
        WriteLines(m_dir / "c.bup", {"/vdx11/", "<CD1>", ":\\b.mp3/1", ":\\a.mp3/2", "</end of file/>"});
    for (bool sorted : {false, true}) {
        m_request.sorted = sorted;
        for (const Case& c : cases) {
            // Only the tokens are taken over; assigning the whole result would replace HEAD and
            // TAIL with the empty frame. An empty template has no tokens, while "{|}" has two
            // empty ones, so each of the three rows writes two bare line breaks.
            m_request.templates.rowTokens = HtmlListTemplates::FromText("", c.row).rowTokens;
            // Where rows look the same, sorting cannot change the page, so one expected text
            // serves both rounds.
            const std::string between = sorted && c.sortedBetween ? c.sortedBetween : c.between;
            ASSERT_FALSE(ExportHtmlList(m_request, m_hooks)) << c.what;
            EXPECT_EQ(ReadBytes(m_request.target), "HEAD\r\n" + between + "TAIL\r\n")
                << c.what << (sorted ? " (sorted)" : "");
        }
    }
}

// The marker is found in any case and the text behind a second one is dropped; without a marker
// the whole frame is the head. Row tokens are neither trimmed nor changed in case, so " file"
// keeps its space.
TEST(HtmlListTemplates, CutsTheFrameAndTheRow)
{
    struct Case {
        const char* frame;
        const char* row;
        const char* head;
        const char* tail;
        std::vector<std::string> tokens;
    } cases[] = {
        {"top[listinput]bottom", "a{|}file", "top", "bottom", {"a", "file"}},
        {"top[LISTINPUT]mid[ListInput]ignored", "", "top", "mid", {}},
        {"no marker", "{|}{|}", "no marker", "", {"", "", ""}},
        {"", " file{|}File", "", "", {" file", "File"}},
    };
    for (const Case& c : cases) {
        HtmlListTemplates t = HtmlListTemplates::FromText(c.frame, c.row);
        EXPECT_EQ(t.head, c.head);
        EXPECT_EQ(t.tail, c.tail);
        EXPECT_EQ(t.rowTokens, c.tokens);
    }
}

TEST(HtmlListExport, SizeTextAndTargetName)
{
    EXPECT_EQ(SizeMbText(0, '.'), "0Mb");
    // 128000 / 1024000 is exactly 0.125, and half goes to the even digit, giving 0.12.
    EXPECT_EQ(SizeMbText(128000, '.'), "0.12Mb");
    EXPECT_EQ(SizeMbText(3500000, ','), "3,42Mb");
    EXPECT_EQ(SizeMbText(-3500000, '.'), "-3.42Mb");
    EXPECT_EQ(WithHtmExtension("/lists/music"), "/lists/music.htm");
    // Only a lower-case ".htm" counts as the extension, so ".HTM" gets another one.
    EXPECT_EQ(WithHtmExtension("/lists/music.HTM"), "/lists/music.HTM.htm");
    EXPECT_EQ(WithHtmExtension("/lists/music.htm"), "/lists/music.htm");
}

// The size text is the general form of the value rounded half-even, for
// every size a 64-bit field can hold.
TEST(HtmlListExport, SizeTextIsTheGeneralFormOfTheRoundedValue)
{
    // 5120 bytes are 0.005, the first point halfway between two hundredths, and 5119 and 5121 lie
    // on either side. INT64_MIN + 1 is the lowest value whose negation still fits.
    std::vector<int64_t> sizes = {0,
                                  1,
                                  5119,
                                  5120,
                                  5121,
                                  15360,
                                  128000,
                                  512000,
                                  2047999,
                                  2048000,
                                  INT32_MAX,
                                  int64_t(INT32_MAX) + 1,
                                  int64_t(1) << 40,
                                  INT64_MAX,
                                  INT64_MIN + 1};
    // The fixed seed gives the same sizes on each run, so a failure can be repeated.
    std::mt19937_64 random(11);
    // The shift by 0 to 63 bits spreads the sizes over all magnitudes; unshifted draws would
    // nearly all be huge. Every fifth value has its sign turned.
    for (int i = 0; i < 20000; ++i)
        sizes.push_back(int64_t(random() >> (random() % 64)) * (i % 5 == 0 ? -1 : 1));
    for (int64_t bytes : sizes)
        for (char separator : {'.', ','})
            ASSERT_EQ(SizeMbText(bytes, separator),
                      FormatDouble(RoundHalfEven(double(bytes) / 1024.0 / 1000.0, 2), separator) + "Mb")
                << bytes;
}

TEST_F(HtmlListExportTest, FailuresLeaveTheOldPageAlone)
{
    vdx::testing::WriteBytes(m_request.target, "old page");
    // The unclosed "[" makes the filter invalid, so the export fails although catalogue and target
    // are usable.
    m_request.filters = {"[abc"};
    ASSERT_TRUE(ExportHtmlList(m_request, m_hooks));
    m_request.filters = {"*"};
    m_request.catalogue = m_dir / "missing.bup";
    MaybeError error = ExportHtmlList(m_request, m_hooks);
    ASSERT_TRUE(error);
    EXPECT_NE(error->message.find("missing.bup"), std::string::npos);
    // Checked after both failures: neither the bad filter nor the absent catalogue may touch the
    // page already there.
    EXPECT_EQ(ReadBytes(m_request.target), "old page");
    EXPECT_FALSE(std::filesystem::exists(m_dir / "list.htm.part"));

    // The page is written under a scratch name; the message names the target.
    m_request.catalogue = m_dir / "c.bup";
    // The folder "gone" does not exist, so the page cannot be created.
    m_request.target = m_dir / "gone" / "list.htm";
    error = ExportHtmlList(m_request, m_hooks);
    ASSERT_TRUE(error);
    // The closing quote right behind the name matters: a message naming "list.htm.part" would not
    // match.
    EXPECT_NE(error->message.find("\"" + m_request.target.string() + "\""), std::string::npos)
        << error->message;
}

}  // namespace
}  // namespace vdx
