// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/CatalogueInfoDialog.h"

#include "common/AppState.h"
#include "lang/TextIds.h"
#include "platform/NativePath.h"
#include "reports/MirrorRecordText.h"
#include "reports/RecordTestTexts.h"
#include "scan/ScanTrees.h"
#include "support/PlatformDoubles.h"
#include "support/TestFiles.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <vector>

namespace vdx {
namespace {

using testing::WriteLines;

// Runs the catalogue report against a small hand-written catalogue and reads it back from the
// dialog's text box. Command2 gathers the report and Command1 hides the dialog and empties it.
// While gathering, the dialog yields to the event queue, and the scripted queue calls onYield each
// time; through that hook the tests watch the text grow or press buttons in the middle of a run.
// The yield counter goes on from one run to the next within a test.
class CatalogueInfoDialogTest : public ::testing::Test {
protected:
    CatalogueInfoDialogTest() : dialog(state, doubles.platform())
    {
        const char* texts[] = {"Catalogue: ", "Reading",   "Start found.", " end reached.",
                               "Summary",     "Mirrors: ", "Files: ",      "Total: "};
        // The eight texts have consecutive ids from kTextInfoCatalogue on, so their order in the
        // array decides which id each one gets.
        for (int i = 0; i < 8; ++i)
            state.texts.setText(kTextInfoCatalogue + i, texts[i]);
        state.texts.setText(kTextCatalogueUnreadable, "The catalogue cannot be read.");
        // Mirror A has two files and B has one. Their sizes add up to 512000000 + 1024000000 + 100
        // = 1536000100, which the report gives as 1.5.
        state.currentCatalogue = WriteLines(
            dir / "c.bup",
            {"/vdx11/", "<A>", ":\\a/512000000", ":\\b/1024000000", "<B>", ":\\c/100", "</end of file/>"});
        dialog.show();
    }

    void click(const char* name) { dialog.control<QPushButton>(name)->click(); }
    QString report() { return dialog.control<QPlainTextEdit>("Text1")->toPlainText(); }
    QString head()
    {
        return QStringLiteral("Catalogue: ") + DisplayPath(state.currentCatalogue) + "\nReading\n";
    }

    testing::TempDir dir;
    // The dialog's constructor is given the state and the doubles, so both must be declared before
    // it.
    AppState state;
    testing::ScriptedPlatform doubles;
    CatalogueInfoDialog dialog;
};

TEST_F(CatalogueInfoDialogTest, ShowsTheReportGrowingAsTheCatalogueIsRead)
{
    std::vector<QString> seen;
    // Takes a copy of the text at each yield: after the heading, after the start, once for each of
    // the two mirrors' dots and after the end. The summary is added after the last yield and so
    // shows only in the final report.
    doubles.events.onYield = [&] { seen.push_back(report()); };
    click("Command2");

    const QString start = head() + "Start found.\n";
    EXPECT_EQ(seen,
              (std::vector<QString>{head(), start, start + ".", start + "..", start + ".. end reached.\n"}));
    EXPECT_EQ(report(),
              start + ".. end reached.\n\n_________________\nSummary\nMirrors: 2\nFiles: 3\nTotal: 1.5");
    EXPECT_TRUE(doubles.messages.shown.empty());
}

TEST_F(CatalogueInfoDialogTest, TheFinishedReportOpensAtItsTop)
{
    auto* box = dialog.control<QPlainTextEdit>("Text1");
    // Lower than the report, so it has to scroll.
    box->setFixedHeight(box->fontMetrics().lineSpacing() * 3);
    int followedTo = -1;
    // Each yield overwrites the value, leaving the scroll position at the last one, before the
    // finished report is moved back to its top.
    doubles.events.onYield = [&] { followedTo = box->verticalScrollBar()->value(); };
    click("Command2");
    EXPECT_GT(followedTo, 0);  // the dots were in sight as they came
    EXPECT_GT(box->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(box->verticalScrollBar()->value(), 0);
    EXPECT_EQ(box->textCursor().position(), 0);
}

TEST_F(CatalogueInfoDialogTest, AFreshReportReplacesTheOldOne)
{
    click("Command2");
    // The catalogue is now valid but has no mirrors, so no dots come between the start and the
    // end, and the sums are zero.
    WriteLines(state.currentCatalogue, {"/vdx11/", "</end of file/>"});
    click("Command2");
    EXPECT_EQ(report(),
              head() +
                  "Start found.\n end reached.\n\n_________________\nSummary\nMirrors: 0\nFiles: 0\n"
                  "Total: 0");
}

TEST_F(CatalogueInfoDialogTest, StangHidesAndEmptiesTheReport)
{
    click("Command2");
    click("Command1");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(report().isEmpty());
}

// Buttons pressed while a gathering lets the event queue run: a second
// "Hämta info" is passed over; "Stäng" leaves the hidden report empty.
TEST_F(CatalogueInfoDialogTest, OneGatheringAtATime)
{
    // Yield 3 is the first mirror's dot, in the middle of the run. A second gathering started
    // there would push the count past 5 or write a second summary.
    doubles.events.onYield = [&] {
        if (doubles.events.yields == 3)
            click("Command2");
    };
    click("Command2");
    EXPECT_EQ(doubles.events.yields, 5);
    EXPECT_TRUE(report().endsWith(QStringLiteral("Mirrors: 2\nFiles: 3\nTotal: 1.5")));
    EXPECT_EQ(report().count(QStringLiteral("Summary")), 1);

    // The first run used yields 1 to 5, so 7 is the second of this run, just after the start was
    // found. The rest of the run must not write into the report that the button has emptied.
    doubles.events.onYield = [&] {
        if (doubles.events.yields == 7)
            click("Command1");
    };
    click("Command2");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(report().isEmpty());
}

TEST_F(CatalogueInfoDialogTest, RecordedScansFollowTheReport)
{
    testing::SetRecordTexts(state.texts);
    // Only B gets a record, and the report then has a line for B and none for A.
    ASSERT_FALSE(ChangeMirrorRecords(state.currentCatalogue,
                                     [](MirrorRecords& records) { records["B"] = testing::FullRecord(); }));
    click("Command2");
    // Formatted by the same function and locale settings as expected in the report, so the test
    // does not depend on the machine's time zone.
    const QString date = LocalTimeText(testing::FullRecord().scanStarted, QLocale());
    EXPECT_TRUE(report().endsWith(QStringLiteral("Total: 1.5\n\nB: scanned ") + date + ", volume HOLIDAY"))
        << report().toStdString();
}

// The mirrors whose files' times the store does not hold are named last.
TEST_F(CatalogueInfoDialogTest, MirrorsWithoutTimesAreNamed)
{
    // A and B were written by hand and never scanned, so the store has no times for them and both
    // are named.
    state.texts.setText(kTextNoModificationTimes, "%1: no modification times");
    click("Command2");
    EXPECT_TRUE(
        report().endsWith(QStringLiteral("Total: 1.5\n\nA: no modification times\nB: no modification times")))
        << report().toStdString();

    // A real scan adds a third mirror along with its files' times. It must stay off the list while
    // A and B remain on it.
    testing::MakeScannerExample(dir / "E");
    testing::ScanAsMirror(state.currentCatalogue, dir / "E", "Scanned", dir / "work");
    click("Command2");
    EXPECT_TRUE(report().endsWith(QStringLiteral("\n\nA: no modification times\nB: no modification times")))
        << report().toStdString();
    EXPECT_FALSE(report().contains(QStringLiteral("Scanned: no modification times")))
        << report().toStdString();
}

TEST_F(CatalogueInfoDialogTest, AnUnreadableCatalogueIsReported)
{
    // The state still names the file, so the failure comes only when gathering tries to read it.
    std::filesystem::remove(state.currentCatalogue);
    click("Command2");
    ASSERT_EQ(doubles.messages.shown.size(), 1u);
    EXPECT_TRUE(doubles.messages.shown[0].startsWith(QStringLiteral("The catalogue cannot be read.\n\n")));
    EXPECT_TRUE(doubles.messages.shown[0].contains(DisplayPath(state.currentCatalogue)));
}

}  // namespace
}  // namespace vdx
