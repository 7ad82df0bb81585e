// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/MirrorInfoDialog.h"

#include "catalogue/CatalogueStore.h"
#include "catalogue/MirrorRecords.h"
#include "common/AppState.h"
#include "lang/MessageText.h"
#include "lang/TextIds.h"
#include "reports/MirrorRecordText.h"
#include "reports/RecordTestTexts.h"
#include "support/PlatformDoubles.h"
#include "support/TestFiles.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace vdx {
namespace {

using testing::ReadBytes;
using testing::WriteBytes;
using testing::WriteLines;

// Puts a real dialog in front of a small catalogue on disk and checks what it shows, what it saves
// and what it leaves untouched. A test prepares the store that lies beside the catalogue, opens
// the dialog on a mirror, types and clicks, then reads the store back from disk or looks at the
// messages the platform double collected. The catalogue path in state ties this together: the
// dialog is given state, and the record helpers find the store from the same path. Mirror names
// are code-page bytes here, so "\xC5" stands for Å, while the widgets hold Unicode.
class MirrorInfoDialogTest : public ::testing::Test {
protected:
    MirrorInfoDialogTest() : dialog(state, doubles.platform())
    {
        testing::SetRecordTexts(state.texts);
        // The dialog is already constructed when this runs, so it has to take the texts and the
        // path from state later on. "Holiday" gets one folder line and "Work" none.
        state.currentCatalogue =
            WriteLines(dir / "c.bup", {"/vdx11/", "<Holiday \xC5>", ":\\a/1", "<Work>", "</end of file/>"});
    }

    // The record of "Holiday Å", with a note and a location.
    void writeRecord()
    {
        MirrorRecord record = testing::FullRecord();
        record.note = QStringLiteral("photos\nsummer");
        record.location = QStringLiteral("blue box");
        // The result tests true on an error. An ASSERT in a helper ends only the helper, so after
        // a failure here the test itself still goes on.
        ASSERT_FALSE(ChangeMirrorRecords(state.currentCatalogue,
                                         [&](MirrorRecords& records) { records["Holiday \xC5"] = record; }));
    }
    void open(const std::string& mirror)
    {
        dialog.showMirror(mirror);
        dialog.show();
        dialog.activateWindow();
        // Focus and key events need an active window, and the window system activates it some time
        // after the request, so the wait must come before a test looks at the focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    void type(const QString& note, const QString& location)
    {
        noteBox()->setPlainText(note);
        locationBox()->setText(location);
    }
    // Loads from disk again at every call, so a test sees what was really saved and not what the
    // dialog still holds.
    MirrorRecords records() { return LoadMirrorRecords(state.currentCatalogue).records; }
    std::filesystem::path companion() { return StorePath(state.currentCatalogue); }

    QPlainTextEdit* recordBox() { return dialog.control<QPlainTextEdit>("Text1"); }
    QPlainTextEdit* noteBox() { return dialog.control<QPlainTextEdit>("Text2"); }
    QLineEdit* locationBox() { return dialog.control<QLineEdit>("Text3"); }
    void click(const char* name) { dialog.control<QPushButton>(name)->click(); }

    testing::TempDir dir;
    AppState state;
    testing::ScriptedPlatform doubles;
    // Must stay below state and doubles: members are built in the order of declaration, and the
    // dialog's constructor is handed both.
    MirrorInfoDialog dialog;
};

TEST_F(MirrorInfoDialogTest, ShowsTheRecordWithTheFocusInTheNote)
{
    writeRecord();
    open("Holiday \xC5");
    EXPECT_EQ(dialog.control<QLabel>("Label1")->text(), QStringLiteral("Holiday \u00C5"));
    // The expected text is made from the stored record by the formatting functions with their
    // default locale, so no date or number format is fixed here.
    const MirrorRecord record = records().at("Holiday \xC5");
    EXPECT_EQ(recordBox()->toPlainText(), RecordLinesText(MirrorRecordLines(&record, state.texts)));
    EXPECT_TRUE(recordBox()->toPlainText().contains(QStringLiteral("Label: HOLIDAY")));
    EXPECT_TRUE(recordBox()->isReadOnly());
    EXPECT_EQ(noteBox()->toPlainText(), QStringLiteral("photos\nsummer"));
    EXPECT_EQ(locationBox()->text(), QStringLiteral("blue box"));
    EXPECT_TRUE(noteBox()->hasFocus());
    // Tab goes on to the location instead of into the note.
    QTest::keyClick(noteBox(), Qt::Key_Tab);
    EXPECT_TRUE(locationBox()->hasFocus());
    EXPECT_EQ(noteBox()->toPlainText(), QStringLiteral("photos\nsummer"));
}

TEST_F(MirrorInfoDialogTest, OkSavesTheNoteAndLocationAndKeepsTheRest)
{
    writeRecord();
    open("Holiday \xC5");
    type(QStringLiteral("photos\n2026 \u00E5\u20AC"), QStringLiteral("shelf 3"));
    click("Command1");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(doubles.messages.shown.empty());
    const MirrorRecord saved = records().at("Holiday \xC5");
    EXPECT_EQ(saved.note, QStringLiteral("photos\n2026 \u00E5\u20AC"));
    EXPECT_EQ(saved.location, QStringLiteral("shelf 3"));
    // The typed fields are merged into the stored record: facts of the scan such as the label and
    // the 12345 files must survive a save.
    EXPECT_EQ(saved.volumeLabel, QStringLiteral("HOLIDAY"));
    EXPECT_EQ(saved.filesRecorded, 12345);
}

// A mirror scanned before records were kept: "not recorded", and a note
// makes its record. OK with nothing typed writes nothing.
TEST_F(MirrorInfoDialogTest, AMirrorWithoutARecordCanGetANote)
{
    open("Work");
    EXPECT_EQ(recordBox()->toPlainText(), QStringLiteral("not recorded"));
    click("Command1");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(std::filesystem::exists(companion()));

    open("Work");
    type(QString(), QStringLiteral("drawer"));
    click("Command1");
    EXPECT_EQ(records().at("Work").location, QStringLiteral("drawer"));
    // A location alone does not count as a scan, which is why the box below still says "not
    // recorded" although a record now exists.
    EXPECT_FALSE(records().at("Work").scanned());

    open("Work");
    EXPECT_EQ(recordBox()->toPlainText(), QStringLiteral("not recorded"));
    EXPECT_EQ(locationBox()->text(), QStringLiteral("drawer"));
}

TEST_F(MirrorInfoDialogTest, CancelAndEscapeLeaveTheCompanionFileAlone)
{
    writeRecord();
    // Comparing the bytes also catches a rewrite that would leave the same records in a different
    // form.
    const std::string before = ReadBytes(companion());
    for (bool escape : {false, true}) {
        open("Holiday \xC5");
        type(QStringLiteral("changed"), QStringLiteral("elsewhere"));
        if (escape)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            click("Command2");
        EXPECT_FALSE(dialog.isVisible()) << escape;
        EXPECT_EQ(ReadBytes(companion()), before) << escape;
    }
    // Unchanged text is not written either, nor is a file made for it.
    open("Holiday \xC5");
    // The Escape turn left "changed" in the boxes. Opening again must have put the stored texts
    // back, or this OK would save the abandoned ones.
    click("Command1");
    EXPECT_EQ(ReadBytes(companion()), before);
    std::filesystem::remove(companion());
    open("Work");
    type(QStringLiteral("typed"), QString());
    click("Command2");
    EXPECT_FALSE(std::filesystem::exists(companion()));
}

// A record kept for the mirror's lines as they were is not shown once
// another program changed them: the box says why there is none.
TEST_F(MirrorInfoDialogTest, ARecordOfChangedLinesIsNotShownAndSaysWhy)
{
    writeRecord();
    // Adds ":\\b/2" below "Holiday", so its lines no longer match those the record was kept for.
    WriteLines(state.currentCatalogue,
               {"/vdx11/", "<Holiday \xC5>", ":\\a/1", ":\\b/2", "<Work>", "</end of file/>"});
    open("Holiday \xC5");
    const QString shown = recordBox()->toPlainText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("not recorded\n\n"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(DisplayText(state.texts, kTextRecordStale))) << shown.toStdString();
    // The note is held back together with the scan facts, although the stored record has one.
    EXPECT_EQ(noteBox()->toPlainText(), QString());
}

TEST_F(MirrorInfoDialogTest, AFailedWriteIsShownAndKeepsTheDialogOpen)
{
    // Opened while no store exists, so that only the save meets the folder made next.
    open("Work");
    // A folder where the store would go: it cannot be written.
    std::filesystem::create_directory(companion());
    type(QStringLiteral("my note"), QStringLiteral("shelf"));
    click("Command1");
    // ASSERT, because the lines below index the first message and must not run on an empty list.
    ASSERT_EQ(doubles.messages.shown.size(), 1u);
    EXPECT_TRUE(doubles.messages.shown[0].startsWith(QStringLiteral("Not saved.\n\n")));
    EXPECT_TRUE(doubles.messages.shown[0].contains(QStringLiteral("c.bup.db")))
        << doubles.messages.shown[0].toStdString();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(noteBox()->toPlainText(), QStringLiteral("my note"));
    EXPECT_EQ(locationBox()->text(), QStringLiteral("shelf"));

    // Once the way is clear, OK again saves what is still typed.
    std::filesystem::remove(companion());
    // The dialog was not reopened after the failure, so this click can save only what stayed in
    // its boxes.
    click("Command1");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(records().at("Work").note, QStringLiteral("my note"));
}

TEST_F(MirrorInfoDialogTest, AMalformedCompanionFileIsNamedAndNotRecordedShown)
{
    WriteBytes(companion(), "{ not json");
    open("Holiday \xC5");
    const QString shown = recordBox()->toPlainText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("not recorded\n\n"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("c.bup.db"))) << shown.toStdString();
    click("Command2");
    // Looking at a mirror and cancelling must not repair or replace a store that cannot be read.
    EXPECT_EQ(ReadBytes(companion()), "{ not json");
}

// OK over a damaged store saves the note in a new one and says where the
// damaged one was kept.
TEST_F(MirrorInfoDialogTest, SavingOverADamagedStoreSaysWhereItWasKept)
{
    WriteBytes(companion(), "{ not json");
    open("Work");
    type(QStringLiteral("my note"), QString());
    click("Command1");
    EXPECT_FALSE(dialog.isVisible());
    // Unlike the failed write, this save succeeds and the dialog closes, yet one message is still
    // due. What follows "damaged-" in the name is left open.
    ASSERT_EQ(doubles.messages.shown.size(), 1u);
    EXPECT_TRUE(doubles.messages.shown[0].contains(QStringLiteral("c.bup.db.damaged-")))
        << doubles.messages.shown[0].toStdString();
    EXPECT_EQ(records().at("Work").note, QStringLiteral("my note"));
}

}  // namespace
}  // namespace vdx
