// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "scan/UpdateSummaryDialog.h"

#include "app/Application.h"
#include "app/MainWindow.h"
#include "catalogue/MirrorListModel.h"
#include "catalogue/MirrorRecords.h"
#include "scan/ScanProgressWindow.h"
#include "scan/ScanTrees.h"
#include "support/PlatformDoubles.h"
#include "support/TestFiles.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

#include <gtest/gtest.h>

namespace vdx {
namespace {

using testing::MakeScannerExample;
using testing::ReadBytes;
using testing::ScopedStateHome;
using testing::ScriptedPlatform;
using testing::TempDir;
using testing::WriteBytes;

// Runs the whole program on test doubles and updates one mirror of a three-mirror catalogue from a
// folder on disk, checking both what the summary window shows and what ends up in the files. The
// fixture writes the folder and the catalogue; recordFolder notes where "Middle" was scanned from,
// and updateMiddle selects that entry and triggers the menu action. The tests then read the
// summary, end it one way or another, and compare the catalogue byte for byte with the two texts
// below. recordFolder has to come before updateMiddle if the scan is to start without asking for a
// folder.
const std::string kThreeMirrors =
    "/vdx11/\r\n<First>\r\n:\\x.txt/1\r\n<Middle>\r\n:\\a.txt/3\r\n"
    ":\\docs\\b.txt/7\r\n:\\gone.txt/4\r\n<Last>\r\n:\\y.txt/2\r\n</end of file/>\r\n";
// "Middle" after a scan of the example folder: c.txt is new, b.txt grew from 7 to 10 bytes,
// gone.txt is dropped and a.txt keeps its 3. The section takes the order of the walk, deepest
// folder first, while the mirrors on either side keep their bytes.
const std::string kMiddleUpdated =
    "/vdx11/\r\n<First>\r\n:\\x.txt/1\r\n<Middle>\r\n:\\docs\\old\\c.txt/5\r\n"
    ":\\docs\\b.txt/10\r\n:\\a.txt/3\r\n<Last>\r\n:\\y.txt/2\r\n</end of file/>\r\n";

// The whole program in English on the test doubles, with the catalogue
// open and "Middle" the list's current entry.
class UpdateSummaryDialogTest : public ::testing::Test {
protected:
    // The files and the language setting are in place before startUp, because the tests compare
    // English texts.
    UpdateSummaryDialogTest()
    {
        MakeScannerExample(drive);
        WriteBytes(catalogue, kThreeMirrors);
        doubles.settings.setText("Vellumdex", "settings", "lng", QStringLiteral("English"));
        AppState state;
        state.appFolder = VELLUMDEX_PROGRAM_DIR;
        program = std::make_unique<Application>(doubles.platform(), std::move(state));
        // ASSERT macros return from the function, which a constructor does not allow, so a failed
        // start is only noted here.
        EXPECT_TRUE(program->startUp());
        program->mainWindow().openCatalogue(QString::fromStdString(catalogue.string()));
    }

    // Stores the folder in the companion file beside the catalogue. The location is there so that
    // a test can see an update keep what it does not scan.
    void recordFolder(const std::filesystem::path& folder)
    {
        ASSERT_FALSE(ChangeMirrorRecords(catalogue, [&folder](MirrorRecords& records) {
            records["Middle"].scannedFolder = QString::fromStdString(folder.string());
            records["Middle"].location = QStringLiteral("shelf 3");
        }));
    }

    // Looks the row up by name, so the tests do not depend on how the list is sorted. The trigger
    // returns with the summary open, or with the update already ended.
    void updateMiddle()
    {
        MainWindow& window = program->mainWindow();
        auto* list = window.findChild<QListView*>(QStringLiteral("List1"));
        for (int row = 0; row < window.mirrorList().count(); ++row)
            if (window.mirrorList().nameAt(row) == "Middle")
                list->setCurrentIndex(list->model()->index(row, 0));
        // Drops earlier messages, so a test sees just those of this update.
        doubles.messages.shown.clear();
        window.findChild<QAction*>(QStringLiteral("Men18"))->trigger();
    }

    UpdateSummaryDialog* summary() { return program->window<UpdateSummaryDialog>(); }
    // The list as the user reads it, one display text per row from top to bottom.
    QStringList rows()
    {
        QStringList texts;
        QAbstractItemModel* model = summary()->control<QListView>("List1")->model();
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, 0).data().toString();
        return texts;
    }
    // Other windows below the main window may have a box of the same name, so the one whose window
    // is the main window itself is taken. The result is a null string if there is none.
    QString statusLine()
    {
        for (auto* box : program->mainWindow().findChildren<QLineEdit*>(QStringLiteral("Text1")))
            if (box->window() == &program->mainWindow())
                return box->text();
        return {};
    }
    // A folder that was not created counts as empty, since the tests only ask that no scan
    // leftovers remain.
    bool workFolderEmpty() const
    {
        const std::filesystem::path work = dir / "state" / "vellumdex";
        return !std::filesystem::exists(work) || std::filesystem::is_empty(work);
    }

    // The order of the members matters: the paths below are built from dir, and program comes last
    // so that it is destroyed before the doubles it runs on.
    TempDir dir;
    ScopedStateHome stateHome{dir / "state"};
    std::filesystem::path drive = dir / "E";
    std::filesystem::path catalogue = dir / "disks.bup";
    ScriptedPlatform doubles;
    std::unique_ptr<Application> program;
};

TEST_F(UpdateSummaryDialogTest, ShowsTheChangesAndApplyWritesThem)
{
    recordFolder(drive);
    updateMiddle();
    ASSERT_TRUE(summary()->isVisible());
    EXPECT_TRUE(summary()->isModal());
    EXPECT_TRUE(doubles.messages.shown.empty());
    EXPECT_EQ(summary()->control<QLabel>("Label2")->text(),
              QStringLiteral("Added: 1    Removed: 1    Changed in size: 1    Changed in time: 0"));
    // a.txt has 3 bytes on both sides and is not listed; its unknown old time does not count as a
    // change.
    EXPECT_EQ(rows(),
              (QStringList{QStringLiteral("+ :\\docs\\old\\c.txt 5"), QStringLiteral("~ :\\docs\\b.txt 7 10"),
                           QStringLiteral("- :\\gone.txt 4")}));
    // Showing the summary must not write anything yet.
    EXPECT_EQ(ReadBytes(catalogue), kThreeMirrors);

    summary()->control<QPushButton>("Command1")->click();
    EXPECT_FALSE(summary()->isVisible());
    EXPECT_EQ(ReadBytes(catalogue), kMiddleUpdated);
    EXPECT_EQ(statusLine(),
              QStringLiteral("Status: mirror Middle updated: 1 added, 1 removed, 1 changed in size, "
                             "0 changed in time"));
    // The update rewrites the record of the mirror but keeps the location the user gave it.
    EXPECT_EQ(LoadMirrorRecords(catalogue).records.at("Middle").location, QStringLiteral("shelf 3"));
    EXPECT_EQ(LoadMirrorRecords(catalogue).records.at("Middle").filesRecorded, 3);
    EXPECT_TRUE(workFolderEmpty());
}

// Once the mirror's times are known, a file rewritten at its old size is
// listed and counted as changed in time.
TEST_F(UpdateSummaryDialogTest, AFileOfTheSameSizeWithAnotherTimeIsChanged)
{
    // Gives the files one known time, which the first update below records for the second to
    // compare with.
    testing::SetEveryModificationTime(drive, testing::kSomeTime);
    recordFolder(drive);
    updateMiddle();
    ASSERT_TRUE(summary()->isVisible());
    summary()->control<QPushButton>("Command1")->click();
    ASSERT_EQ(ReadBytes(catalogue), kMiddleUpdated);

    // One minute later and still 3 bytes, so the time is the sole difference.
    testing::SetModificationTime(drive / "a.txt", testing::SomeTimeAfter(60));
    updateMiddle();
    ASSERT_TRUE(summary()->isVisible());
    EXPECT_EQ(summary()->control<QLabel>("Label2")->text(),
              QStringLiteral("Added: 0    Removed: 0    Changed in size: 0    Changed in time: 1"));
    EXPECT_EQ(rows(), QStringList{QStringLiteral("~ :\\a.txt 3 3")});
    summary()->control<QPushButton>("Command1")->click();
    EXPECT_EQ(statusLine(),
              QStringLiteral("Status: mirror Middle updated: 0 added, 0 removed, 0 changed in size, "
                             "1 changed in time"));
    // The catalogue text holds paths and sizes but no times, so a change in time alone leaves its
    // bytes as they were.
    EXPECT_EQ(ReadBytes(catalogue), kMiddleUpdated);
}

// Goes through both ways out in turn. The second round starts from the same state only because the
// first changed nothing.
TEST_F(UpdateSummaryDialogTest, DiscardAndEscapeLeaveEverythingAsItWas)
{
    recordFolder(drive);
    // Read after recordFolder, which itself writes the companion file.
    const std::string companion = ReadBytes(CompanionPath(catalogue));
    // QDialog answers Escape with reject(), so calling it stands for the key. It is virtual, so an
    // override still runs.
    const std::function<void()> endings[] = {
        [this] { summary()->control<QPushButton>("Command2")->click(); },
        [this] { static_cast<QDialog*>(summary())->reject(); },
    };
    for (const auto& end : endings) {
        updateMiddle();
        ASSERT_TRUE(summary()->isVisible());
        end();
        EXPECT_FALSE(summary()->isVisible());
        EXPECT_EQ(ReadBytes(catalogue), kThreeMirrors);
        EXPECT_EQ(ReadBytes(CompanionPath(catalogue)), companion);
        EXPECT_EQ(statusLine(), QStringLiteral("Status: update discarded; the catalogue is unchanged"));
        EXPECT_TRUE(workFolderEmpty());
    }
}

TEST_F(UpdateSummaryDialogTest, CancelInTheProgressWindowChangesNothing)
{
    recordFolder(drive);
    const std::string companion = ReadBytes(CompanionPath(catalogue));
    // The clock moves on, so the window refreshes and lets Cancel in.
    doubles.events.onQuietYield = [this] { doubles.clock.advance(std::chrono::milliseconds(300)); };
    // The click comes from inside the running scan, when it yields to the events, so updateMiddle
    // returns only after the cancel has taken effect.
    doubles.events.onYield = [this] {
        doubles.clock.advance(std::chrono::milliseconds(300));
        program->window<ScanProgressWindow>()->control<QPushButton>("Command1")->click();
    };
    updateMiddle();
    EXPECT_FALSE(summary()->isVisible());
    EXPECT_FALSE(program->window<ScanProgressWindow>()->isVisible());
    // The user must be able to go on working in the main window after a cancel.
    EXPECT_TRUE(program->mainWindow().isEnabled());
    EXPECT_EQ(ReadBytes(catalogue), kThreeMirrors);
    EXPECT_EQ(ReadBytes(CompanionPath(catalogue)), companion);
    EXPECT_EQ(statusLine(), QStringLiteral("Status: update cancelled; the catalogue is unchanged"));
    EXPECT_TRUE(workFolderEmpty());
}

// Without a record, or with a folder that is gone, the user is asked and
// may choose the folder.
TEST_F(UpdateSummaryDialogTest, AFolderNotFoundMayBeChosen)
{
    // This folder is not created, so the record points to nothing.
    recordFolder(dir / "unplugged");
    // The answer is no: the update ends without asking for a folder.
    doubles.messages.answers = {false};
    updateMiddle();
    ASSERT_EQ(doubles.messages.shown.size(), 1u);
    EXPECT_TRUE(doubles.messages.shown[0].startsWith(
        QStringLiteral("The folder the mirror Middle was scanned from")));
    EXPECT_TRUE(doubles.fileDialogs.folderRequests.empty());
    EXPECT_FALSE(summary()->isVisible());

    // The answer is yes, and the folder dialog then returns the example folder, which gives the
    // same result as a recorded one.
    doubles.messages.answers = {true};
    doubles.fileDialogs.answers = {QString::fromStdString(drive.string())};
    updateMiddle();
    ASSERT_EQ(doubles.fileDialogs.folderRequests.size(), 1u);
    EXPECT_EQ(doubles.fileDialogs.folderRequests[0].purpose, FileDialogPurpose::ScanFolder);
    EXPECT_EQ(doubles.fileDialogs.folderRequests[0].title,
              QStringLiteral("Choose the folder to scan for the mirror Middle"));
    ASSERT_TRUE(summary()->isVisible());
    summary()->control<QPushButton>("Command1")->click();
    EXPECT_EQ(ReadBytes(catalogue), kMiddleUpdated);
}

// Triggers the action directly, since updateMiddle would select an entry first. The messages are
// compared whole, so opening the catalogue must not have shown one either.
TEST_F(UpdateSummaryDialogTest, WithoutACurrentEntryTheUserIsToldToChooseOne)
{
    program->mainWindow().findChild<QAction*>(QStringLiteral("Men18"))->trigger();
    EXPECT_EQ(doubles.messages.shown,
              std::vector<QString>{QStringLiteral("First select the mirror you want to update.")});
    EXPECT_FALSE(summary()->isVisible());
}

// Apply must notice that the file is no longer the one the summary was made from.
TEST_F(UpdateSummaryDialogTest, ACatalogueChangedMeanwhileIsNotOverwritten)
{
    recordFolder(drive);
    updateMiddle();
    ASSERT_TRUE(summary()->isVisible());
    const std::string changed = kThreeMirrors + "more\r\n";
    // Another program's write is played while the summary is open, with text added after the end
    // mark.
    WriteBytes(catalogue, changed);
    summary()->control<QPushButton>("Command1")->click();
    EXPECT_EQ(ReadBytes(catalogue), changed);
    ASSERT_EQ(doubles.messages.shown.size(), 1u);
    EXPECT_TRUE(doubles.messages.shown[0].startsWith(QStringLiteral("The catalogue could not be changed.")));
    // The scan's files are removed after a failed write too.
    EXPECT_TRUE(workFolderEmpty());
}

}  // namespace
}  // namespace vdx
