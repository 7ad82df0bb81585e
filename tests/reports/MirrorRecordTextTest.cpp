// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/MirrorRecordText.h"

#include "reports/RecordTestTexts.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <vector>

namespace vdx {

// For readable failures.
void PrintTo(const RecordLine& line, std::ostream* out)
{
    *out << '{' << line.label.toStdString() << ": " << line.value.toStdString() << '}';
}

namespace {

using testing::FullRecord;
using testing::ScopedTimeZone;
using testing::SetRecordTexts;

// Gives the tests short labels, a fixed time zone and two named locales, so the expected strings
// do not depend on the settings of the machine. The zone lasts as long as the fixture and is put
// back when each test ends.
class MirrorRecordTextTest : public ::testing::Test {
protected:
    MirrorRecordTextTest() { SetRecordTexts(texts); }

    TextTable texts;
    // December in Stockholm is UTC+1: the record's 09:10 UTC is 10:10 there.
    // Stockholm's rule spelled out, so no time zone database is needed.
    ScopedTimeZone zone{"CET-1CEST,M3.5.0,M10.5.0/3"};
    const QLocale english{QLocale::English, QLocale::UnitedKingdom};
    const QLocale swedish{QLocale::Swedish, QLocale::Sweden};
};

TEST_F(MirrorRecordTextTest, AFullRecordGivesEveryFactReadably)
{
    const MirrorRecord record = FullRecord();
    // The order of the lines is checked too. Sizes count in steps of 1024: 1,610,612,736 / 1024³
    // is 1.5 GB and 524,288 / 1024 is 512.0 kB, while 1,000 stays below the first step. Seconds
    // are dropped, so 09:10:28 UTC becomes 10:10.
    const std::vector<RecordLine> expected = {
        {"Scanned", "16/12/2026 10:10 \u2013 16/12/2026 10:12"},
        {"Folder", "/media/holiday"},
        {"Types", "*.*"},
        {"Label", "HOLIDAY"},
        {"Mount", "/media/holiday"},
        {"UUID", "1234-ABCD"},
        {"FS", "vfat"},
        {"Size", "1.5 GB (1,610,612,736 bytes)"},
        {"Free", "512.0 kB (524,288 bytes)"},
        {"Files", "12,345"},
        {"Bytes", "1,000 bytes"},  // below a kilobyte only the bytes
        {"Folders skipped", "0"},
        {"Files skipped", "2"},
        {"Version", "1.2.3"},
    };
    EXPECT_EQ(MirrorRecordLines(&record, texts, english), expected);
    EXPECT_TRUE(
        RecordLinesText(MirrorRecordLines(&record, texts, english))
            .startsWith(QStringLiteral("Scanned: 16/12/2026 10:10 \u2013 16/12/2026 10:12\nFolder: ")));
}

TEST_F(MirrorRecordTextTest, NumbersAndDatesFollowTheLocale)
{
    const MirrorRecord record = FullRecord();
    const std::vector<RecordLine> lines = MirrorRecordLines(&record, texts, swedish);
    // Guards the fixed positions used below: 0 is the scan time, 7 the volume size and 9 the
    // number of files, in the order of the full list above.
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0].value, QStringLiteral("2026-12-16 10:10 \u2013 2026-12-16 10:12"));
    EXPECT_EQ(lines[7].value, QStringLiteral("1,5 GB (1\u00A0610\u00A0612\u00A0736 bytes)"));
    EXPECT_EQ(lines[9].value, QStringLiteral("12\u00A0345"));
}

TEST_F(MirrorRecordTextTest, NoRecordOrOneWithoutScanFactsIsNotRecorded)
{
    // One line with an empty label stands for "not recorded"; RecordLinesText then leaves out the
    // ": " as well.
    const std::vector<RecordLine> notRecorded = {{QString(), QStringLiteral("not recorded")}};
    EXPECT_EQ(MirrorRecordLines(nullptr, texts, english), notRecorded);
    // Only what a user types is set. Note and location are not scan facts, so this must read the
    // same as having no record at all.
    MirrorRecord typedOnly;
    typedOnly.note = QStringLiteral("holiday photos");
    typedOnly.location = QStringLiteral("blue box");
    EXPECT_EQ(MirrorRecordLines(&typedOnly, texts, english), notRecorded);
    EXPECT_EQ(RecordLinesText(notRecorded), QStringLiteral("not recorded"));
}

TEST_F(MirrorRecordTextTest, MissingFactsAreUnknown)
{
    // Untouched facts must differ from a real zero: the full record shows "0" for its skipped
    // folders, while the same line here says "unknown".
    MirrorRecord record;
    record.scanStarted = QStringLiteral("2026-12-16T09:10:28Z");  // no end: a scan cut off
    record.filesRecorded = 3;
    const std::vector<RecordLine> lines = MirrorRecordLines(&record, texts, english);
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0].value, QStringLiteral("16/12/2026 10:10"));
    EXPECT_EQ(lines[9].value, QStringLiteral("3"));
    // Every position but 0 and 9, the two facts set above.
    for (size_t i : {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13})
        EXPECT_EQ(lines[i].value, QStringLiteral("unknown")) << lines[i].label.toStdString();
}

TEST_F(MirrorRecordTextTest, ATimeThatIsNoTimeIsShownAsItStands)
{
    // Text that cannot be read as a time comes back unchanged instead of being dropped or called
    // unknown.
    EXPECT_EQ(LocalTimeText(QStringLiteral("yesterday"), english), QStringLiteral("yesterday"));
    // Two hours on from 22:30 passes midnight, so the date has to move to 2 July as well.
    EXPECT_EQ(LocalTimeText(QStringLiteral("2026-07-01T22:30:00Z"), swedish),
              QStringLiteral("2026-07-02 00:30"));  // summer time, UTC+2
}

TEST_F(MirrorRecordTextTest, TheScanLineNamesTheDateAndTheVolume)
{
    struct Case {
        const char* what;
        std::function<void(MirrorRecord&)> change;
        std::optional<QString> line;
    };
    // The volume falls back from label to mount point to "unknown". Each name holds "%2" because
    // filling in the pattern with one arg() call after another would put the date into the name
    // too.
    const Case cases[] = {
        {"full", [](MirrorRecord&) {},
         QStringLiteral("Holiday %2 \xC5: scanned 16/12/2026 10:10, volume HOLIDAY")},
        {"no label", [](MirrorRecord& r) { r.volumeLabel.clear(); },
         QStringLiteral("Holiday %2 \xC5: scanned 16/12/2026 10:10, volume /media/holiday")},
        {"no volume",
         [](MirrorRecord& r) {
             r.volumeLabel.clear();
             r.volumeMountPoint.clear();
         },
         QStringLiteral("Holiday %2 \xC5: scanned 16/12/2026 10:10, volume unknown")},
        {"no date", [](MirrorRecord& r) { r.scanStarted.clear(); },
         QStringLiteral("Holiday %2 \xC5: scanned unknown, volume HOLIDAY")},
        {"neither",
         [](MirrorRecord& r) {
             // Drops every scan fact and keeps only a note; with neither date nor volume there is
             // no line at all, hence nullopt.
             r = MirrorRecord();
             r.note = QStringLiteral("n");
         },
         std::nullopt},
    };
    for (const Case& c : cases) {
        // A fresh record for each case, so that what one case clears does not carry over to the
        // next.
        MirrorRecord record = FullRecord();
        c.change(record);
        // The name is code-page bytes; a "%2" in it is not filled in.
        EXPECT_EQ(RecordedScanLine("Holiday %2 \xC5", record, texts, english), c.line) << c.what;
    }
}

}  // namespace
}  // namespace vdx
