// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/CatalogueInfo.h"

#include "lang/TextIds.h"
#include "lang/TextTable.h"
#include "reports/RecordTestTexts.h"
#include "support/TestFiles.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace vdx {
namespace {

using vdx::testing::TempDir;
using vdx::testing::WriteLines;

// The tests write small catalogues into a temporary folder, run GatherCatalogueInfo over them and
// compare the report text, the counts and the mirror names it returns. The info then goes on to
// AddRecordedScans and AddMirrorsWithoutTimes, which append lines to its report in place. The
// strings in kTexts turn up word for word in the expected reports, so a change here must be made
// there too.
const CatalogueInfoTexts kTexts = {"Catalogue: ", "Reading",   "Start found.", " end reached.",
                                   "Summary",     "Mirrors: ", "Files: ",      "Total: "};

TEST(GatherCatalogueInfo, ReportsAnEmptyCatalogue)
{
    TempDir dir;
    auto catalogue = WriteLines(dir / "c.bup", {"/vdx11/", "</end of file/>"});
    // The second argument is the path as the report shows it, so it need not match the file that
    // is read.
    auto info = GatherCatalogueInfo(catalogue, "C:\\c.bup", kTexts, '.');
    ASSERT_TRUE(info);
    // With no mirrors there are no progress dots before " end reached.". The report ends without a
    // line break, which is why the functions that add lines begin theirs with one.
    EXPECT_EQ(info->report,
              "Catalogue: C:\\c.bup\r\nReading\r\nStart found.\r\n end reached.\r\n\r\n_________________\r\n"
              "Summary\r\nMirrors: 0\r\nFiles: 0\r\nTotal: 0");
}

// The total is bytes / 1024000000 to one decimal: the first row has 512000000 + 1024000000 + 100 =
// 1536000100 bytes, which gives 1.5.
TEST(GatherCatalogueInfo, CountsMirrorsFilesAndTotalSize)
{
    struct Case {
        std::initializer_list<std::string> lines;
        int64_t mirrors;
        // In the last row the fourth file is the line "after": the empty line does not count, and
        // lines behind the end line still do.
        int64_t files;
        // Kept as text because the form matters too: a whole number is written "5", not "5.0".
        const char* total;
    } cases[] = {
        {{"/vdx11/", "<A>", ":\\a/512000000", ":\\b/1024000000", "<B>", ":\\c/100", "</end of file/>"},
         2,
         3,
         "1.5"},
        {{"/vdx11/", "<A>", ":\\a/256000000", "</end of file/>"}, 1, 1, "0.2"},  // 0.25, halves to even
        {{"/vdx11/", "<A>", ":\\a/1536000000", "</end of file/>"}, 1, 1, "1.5"},
        {{"/vdx11/", "<A>", ":\\big/5120000000", "</end of file/>"}, 1, 1, "5"},  // beyond 32 bits
        // No size, or no number: a file that adds nothing. Empty lines are not files.
        {{"/vdx11/", "<A>", ":\\nosize", ":\\x/abc", "", ":\\y/1024000000/7", "</end of file/>", "after"},
         1,
         4,
         "1"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        auto catalogue = WriteLines(dir / "c.bup", c.lines);
        auto info = GatherCatalogueInfo(catalogue, "c", kTexts, '.');
        ASSERT_TRUE(info);
        EXPECT_EQ(info->mirrorCount, c.mirrors);
        EXPECT_EQ(info->fileCount, c.files);
        std::string ending = std::string("Total: ") + c.total;
        // Only the end of the report is compared. The report must be at least as long as the
        // ending, or the subtraction wraps round and substr throws.
        EXPECT_EQ(info->report.substr(info->report.size() - ending.size()), ending) << info->report;
    }
}

TEST(GatherCatalogueInfo, ShowsADotPerMirrorAsItReads)
{
    TempDir dir;
    auto catalogue =
        WriteLines(dir / "c.bup", {"/vdx11/", "<A>", ":\\a/1", ":\\b/1", "<B>", "</end of file/>"});
    // Each view is copied into a string, since the text behind it may change once the callback
    // returns.
    std::vector<std::string> shown;
    auto info = GatherCatalogueInfo(catalogue, "c", kTexts, '.',
                                    [&](std::string_view report) { shown.emplace_back(report); });
    ASSERT_TRUE(info);
    ASSERT_EQ(shown.size(), 5u);  // first lines, magic line, two headers, end line
    // Each call passes the whole report so far, not just what was added. Index 2 is the first
    // header, hence one dot.
    EXPECT_EQ(shown[2], "Catalogue: c\r\nReading\r\nStart found.\r\n.");
    // The last call comes at the end line, before the summary is added, and shows one dot for each
    // of the two headers.
    EXPECT_EQ(shown[4], "Catalogue: c\r\nReading\r\nStart found.\r\n.. end reached.\r\n");
}

TEST(GatherCatalogueInfo, UnreadableCatalogueIsAnError)
{
    TempDir dir;
    auto info = GatherCatalogueInfo(dir / "gone.bup", "gone", kTexts, '.');
    ASSERT_FALSE(info);
    // The shown name is only "gone", so finding "gone.bup" proves that the message names the real
    // file.
    EXPECT_NE(info.error().message.find("gone.bup"), std::string::npos);
}

// After the report of the catalogue alone: a line per recorded mirror, in
// catalogue order, once per name; mirrors without such a record have none.
TEST(AddRecordedScans, AddsALinePerRecordedMirror)
{
    // Keeps the expected 09:10 independent of the time zone of the machine.
    testing::ScopedTimeZone zone("UTC");
    TextTable texts;
    testing::SetRecordTexts(texts);
    TempDir dir;
    auto catalogue = WriteLines(dir / "c.bup",
                                {"/vdx11/", "<B>", ":\\a/1", "<A>", "<C>", "<D>", "<B>", "</end of file/>"});
    auto info = GatherCatalogueInfo(catalogue, "c", kTexts, '.');
    ASSERT_TRUE(info);
    // The names keep the repeated "B", so it is AddRecordedScans that has to write each name once.
    EXPECT_EQ(info->mirrorNames, (std::vector<std::string>{"B", "A", "C", "D", "B"}));
    const std::string alone = info->report;

    MirrorRecords records;
    records["A"] = testing::FullRecord();
    records["B"] = testing::FullRecord();
    // Without a label the line falls back to another text for the volume: B shows /media/holiday
    // where A shows HOLIDAY.
    records["B"].volumeLabel.clear();
    records["C"].note = QStringLiteral("neither date nor volume");
    records["gone"] = testing::FullRecord();  // no longer in the catalogue
    // The locale decides the form of the date; the British one puts the day first.
    AddRecordedScans(*info, records, texts, QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(info->report,
              alone +
                  "\r\n"
                  "\r\nB: scanned 16/12/2026 09:10, volume /media/holiday"
                  "\r\nA: scanned 16/12/2026 09:10, volume HOLIDAY");
}

TEST(AddRecordedScans, WithoutRecordsTheReportStaysAsItWas)
{
    TextTable texts;
    testing::SetRecordTexts(texts);
    TempDir dir;
    auto catalogue = WriteLines(dir / "c.bup", {"/vdx11/", "<A>", ":\\a/1", "</end of file/>"});
    auto info = GatherCatalogueInfo(catalogue, "c", kTexts, '.');
    ASSERT_TRUE(info);
    const std::string alone = info->report;
    // A record that holds only a typed location has nothing about a scan to report.
    MirrorRecords typedOnly;
    typedOnly["A"].location = QStringLiteral("shelf");
    for (const MirrorRecords& records : {MirrorRecords(), typedOnly}) {
        AddRecordedScans(*info, records, texts, QLocale());
        EXPECT_EQ(info->report, alone);
    }
}

// A line per mirror whose files' times are not known, in catalogue order
// and once per name; none when all are known or the language lacks the text.
TEST(AddMirrorsWithoutTimes, AddsALinePerMirrorWithoutTimes)
{
    TextTable texts;
    texts.setText(kTextNoModificationTimes, "%1: no modification times");
    TempDir dir;
    // The name "A%2" looks like a placeholder and must come through the filling in of "%1"
    // unchanged.
    auto catalogue =
        WriteLines(dir / "c.bup", {"/vdx11/", "<B>", ":\\a/1", "<A%2>", "<C>", "<B>", "</end of file/>"});
    auto info = GatherCatalogueInfo(catalogue, "c", kTexts, '.');
    ASSERT_TRUE(info);
    const std::string alone = info->report;
    CatalogueInfo some = *info;
    // The set names the mirrors whose times are known, so C gets no line; "gone" is not in the
    // catalogue and changes nothing.
    AddMirrorsWithoutTimes(some, {"C", "gone"}, texts);
    EXPECT_EQ(some.report, alone + "\r\n\r\nB: no modification times\r\nA%2: no modification times");

    // Two separate reasons to add nothing: every mirror has times, or the text table is empty. In
    // the second round all three mirrors lack times, so only the absent text holds the lines back.
    for (const auto& [timed, language] : {std::pair{std::set<std::string>{"A%2", "B", "C"}, texts},
                                          std::pair{std::set<std::string>{}, TextTable()}}) {
        CatalogueInfo unchanged = *info;
        AddMirrorsWithoutTimes(unchanged, timed, language);
        EXPECT_EQ(unchanged.report, alone);
    }
}

}  // namespace
}  // namespace vdx
