// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/MainWindow.h"
#include "catalogue/FileSizeLimit.h"
#include "catalogue/MirrorListModel.h"
#include "catalogue/MirrorRecords.h"
#include "common/AppState.h"
#include "lang/TextIds.h"
#include "support/PlatformDoubles.h"
#include "support/StoreFiles.h"
#include "support/TestFiles.h"

#include <QAction>
#include <QListView>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace vdx {
namespace {

using testing::ReadBytes;
using testing::ScriptedPlatform;
using testing::TempDir;
using testing::WriteBytes;

const std::string kThreeMirrors = "/vdx11/\r\n<Holiday>\r\n:\\a.jpg/1\r\n<Music>\r\n:\\b.mp3/"
                                  "2\r\n<Work>\r\n:\\c.doc/3\r\n</end of file/>\r\n";

class MirrorRemovalCommandTest : public ::testing::Test {
protected:
    MirrorRemovalCommandTest() : window(state, doubles.platform())
    {
        std::filesystem::create_directories(programFolder);
        state.appFolder = programFolder;
        state.texts.setText(kTextNoMirrorToRemove, "text 7");
        state.texts.setText(kTextRemoveQuestion, "Remove the mirror");
        state.texts.setText(kTextCatalogueNotChanged, "text 39");
        state.texts.setText(kTextRecordsNotChanged, "text 65");
    }

    // Opens a catalogue of that content; with `current`, makes that row the
    // current entry, with every entry selected.
    void open(const std::string& content, std::optional<int> current = std::nullopt)
    {
        WriteBytes(catalogue, content);
        window.openCatalogue(QString::fromStdString(catalogue.string()));
        if (current) {
            list()->setCurrentIndex(list()->model()->index(*current, 0));
            list()->selectAll();
        }
        doubles.messages.shown.clear();
    }

    QListView* list() { return window.findChild<QListView*>(QStringLiteral("List1")); }
    void remove() { window.findChild<QAction*>(QStringLiteral("Men7"))->trigger(); }

    TempDir dir;
    std::filesystem::path programFolder = dir / "program";
    std::filesystem::path catalogue = dir / "disks.bup";
    AppState state;
    ScriptedPlatform doubles;
    MainWindow window;
};

// The removed mirror's record leaves the store with it; when the store
// cannot be changed, neither is the catalogue, and the message says why.
TEST_F(MirrorRemovalCommandTest, RemovalDropsTheRecordOrIsRefused)
{
    open(kThreeMirrors, 1);
    ASSERT_FALSE(ChangeMirrorRecords(catalogue, [](MirrorRecords& records) {
        records["Music"].note = QStringLiteral("m");
        records["Work"].note = QStringLiteral("w");
    }));
    doubles.messages.answers = {true};
    remove();
    EXPECT_EQ(doubles.messages.shown, std::vector<QString>{QStringLiteral("Remove the mirror Music?")});
    MirrorRecords left = LoadMirrorRecords(catalogue).records;
    EXPECT_EQ(left.size(), 1u);
    EXPECT_EQ(left.count("Work"), 1u);

    open(kThreeMirrors, 2);
    testing::MakeStoreOfALaterVersion(catalogue);
    doubles.messages.answers = {true};
    remove();
    ASSERT_EQ(doubles.messages.shown.size(), 2u);
    EXPECT_TRUE(doubles.messages.shown[1].startsWith(QStringLiteral("text 39\n\n")))
        << doubles.messages.shown[1].toStdString();
    EXPECT_TRUE(doubles.messages.shown[1].contains(QString::fromStdString(StorePath(catalogue).string())))
        << doubles.messages.shown[1].toStdString();
    EXPECT_EQ(window.mirrorList().count(), 3);
    EXPECT_EQ(ReadBytes(catalogue), kThreeMirrors);
}

TEST_F(MirrorRemovalCommandTest, YesRemovesOnlyTheCurrentEntryFromFileAndList)
{
    open(kThreeMirrors, 1);
    doubles.messages.answers = {true};
    remove();
    EXPECT_EQ(doubles.messages.shown, std::vector<QString>{QStringLiteral("Remove the mirror Music?")});
    EXPECT_EQ(ReadBytes(catalogue),
              "/vdx11/\r\n<Holiday>\r\n:\\a.jpg/1\r\n<Work>\r\n:\\c.doc/3\r\n</end of file/>\r\n");
    EXPECT_EQ(window.mirrorList().names(), (std::vector<std::string>{"Holiday", "Work"}));
    // The neighbour of the removed entry is not chosen in its place.
    EXPECT_EQ(window.currentMirrorRow(), std::nullopt);
    // The backup copy is gone once the catalogue is rewritten.
    EXPECT_TRUE(std::filesystem::is_empty(programFolder));
}

TEST_F(MirrorRemovalCommandTest, TheDeleteKeyRemovesAsTheMenuDoes)
{
    open(kThreeMirrors, 1);
    doubles.messages.answers = {true};
    QTest::keyClick(list(), Qt::Key_Delete);
    EXPECT_EQ(doubles.messages.shown, std::vector<QString>{QStringLiteral("Remove the mirror Music?")});
    EXPECT_EQ(ReadBytes(catalogue),
              "/vdx11/\r\n<Holiday>\r\n:\\a.jpg/1\r\n<Work>\r\n:\\c.doc/3\r\n</end of file/>\r\n");
    EXPECT_EQ(window.mirrorList().names(), (std::vector<std::string>{"Holiday", "Work"}));
}

TEST_F(MirrorRemovalCommandTest, NoChangesNothing)
{
    open(kThreeMirrors, 2);
    doubles.messages.answers = {false};
    remove();
    EXPECT_EQ(doubles.messages.shown, std::vector<QString>{QStringLiteral("Remove the mirror Work?")});
    EXPECT_EQ(ReadBytes(catalogue), kThreeMirrors);
    EXPECT_EQ(window.mirrorList().count(), 3);
}

// Both sections of a name listed twice leave the file, so both entries
// leave the list.
TEST_F(MirrorRemovalCommandTest, ANameListedTwiceLeavesTheListWithItsSections)
{
    open("/vdx11/\r\n<Dup>\r\n:\\1/1\r\n<Keep>\r\n:\\2/1\r\n<Dup>\r\n:\\3/1\r\n</end of file/>\r\n", 0);
    ASSERT_EQ(window.mirrorList().names(), (std::vector<std::string>{"Dup", "Dup", "Keep"}));
    doubles.messages.answers = {true};
    remove();
    EXPECT_EQ(ReadBytes(catalogue), "/vdx11/\r\n<Keep>\r\n:\\2/1\r\n</end of file/>\r\n");
    EXPECT_EQ(window.mirrorList().names(), std::vector<std::string>{"Keep"});
}

TEST_F(MirrorRemovalCommandTest, AFailedRewriteSaysWhyAndKeepsTheList)
{
    open(kThreeMirrors, 0);
    std::filesystem::remove(catalogue);  // gone behind the program's back
    doubles.messages.answers = {true};
    remove();
    ASSERT_EQ(doubles.messages.shown.size(), 2u);
    EXPECT_TRUE(doubles.messages.shown[1].startsWith(QStringLiteral("text 39\n\n")));
    EXPECT_TRUE(doubles.messages.shown[1].contains(QString::fromStdString(catalogue.string())))
        << doubles.messages.shown[1].toStdString();
    EXPECT_EQ(window.mirrorList().count(), 3);
    EXPECT_FALSE(std::filesystem::exists(catalogue));
}

// Lines ended by a lone CR are written back with CR LF, so the rewrite
// grows past a file size limit that the backup copy stays under: the write
// fails part-way.
TEST_F(MirrorRemovalCommandTest, ARewriteThatFailsPartWayLeavesTheCatalogueWhole)
{
    std::string content = "/vdx11/\r<A>\r:\\a/1\r<Big>\r";
    for (int i = 0; i < 4000; ++i)
        content += ":\\file" + std::to_string(i) + "/1\r";
    content += "</end of file/>\r";
    open(content, 0);
    ASSERT_EQ(window.mirrorList().names(), (std::vector<std::string>{"A", "Big"}));
    doubles.messages.answers = {true};
    {
        testing::FileSizeLimit limit(content.size() + 100);
        remove();
    }
    ASSERT_EQ(doubles.messages.shown.size(), 2u);
    EXPECT_TRUE(doubles.messages.shown[1].startsWith(QStringLiteral("text 39\n\n")));
    EXPECT_TRUE(doubles.messages.shown[1].contains(QStringLiteral("File too large")))
        << doubles.messages.shown[1].toStdString();
    EXPECT_EQ(ReadBytes(catalogue), content);
    EXPECT_EQ(window.mirrorList().count(), 2);
    EXPECT_TRUE(std::filesystem::is_empty(programFolder));
}

// The window shown and activated gives the list the focus, which chooses
// no entry: Yes to a question would remove a mirror nobody chose.
TEST_F(MirrorRemovalCommandTest, RightAfterStartUpNoEntryIsChosen)
{
    open(kThreeMirrors);  // as the catalogue named on the command line
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(list()->hasFocus());
    EXPECT_EQ(window.currentMirrorRow(), std::nullopt);
    doubles.messages.answers = {true};
    remove();
    EXPECT_EQ(doubles.messages.shown, std::vector<QString>{QStringLiteral("text 7")});
    EXPECT_EQ(ReadBytes(catalogue), kThreeMirrors);
    EXPECT_EQ(window.mirrorList().count(), 3);
}

// The window is shown and active, so the list can have the keyboard focus.
class MirrorChoiceTest : public MirrorRemovalCommandTest {
protected:
    void SetUp() override
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Takes the focus away and gives it back, as the Tab key does.
    void focusList()
    {
        window.setFocus(Qt::OtherFocusReason);
        list()->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(list()->hasFocus());
    }

    QPoint rowCentre(int row) { return list()->visualRect(list()->model()->index(row, 0)).center(); }
    QPoint belowTheRows() { return QPoint(5, list()->viewport()->height() - 2); }

    std::vector<int> selectedRows()
    {
        std::vector<int> rows;
        for (const QModelIndex& index : list()->selectionModel()->selectedRows())
            rows.push_back(index.row());
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // A right click there, then Remove from the menu it opened.
    void removeFromPopUp(QPoint at)
    {
        QTest::mouseClick(list()->viewport(), Qt::RightButton, Qt::NoModifier, at);
        auto* tools = window.findChild<QMenu*>(QStringLiteral("Men5"));
        ASSERT_TRUE(tools->isVisible());
        tools->hide();
        remove();
    }
};

TEST_F(MirrorChoiceTest, TheFocusArrivingChoosesNoEntry)
{
    QWidget other;
    const std::pair<const char*, std::function<void()>> arrivals[] = {
        {"Tab", [&] { focusList(); }},
        {"back from another window",
         [&] {
             other.show();
             other.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
             window.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
             ASSERT_TRUE(list()->hasFocus());
         }},
    };
    for (const auto& [how, arrive] : arrivals) {
        focusList();
        open(kThreeMirrors);
        arrive();
        EXPECT_EQ(window.currentMirrorRow(), std::nullopt) << how;
        doubles.messages.answers = {true};
        remove();
        EXPECT_EQ(doubles.messages.shown, std::vector<QString>{QStringLiteral("text 7")}) << how;
        EXPECT_EQ(ReadBytes(catalogue), kThreeMirrors) << how;
    }
}

// A catalogue opened, created or closed leaves no entry chosen, whatever
// was chosen before, also once the list has the focus again.
TEST_F(MirrorChoiceTest, OpenNewAndCloseLeaveNoEntryChosen)
{
    const std::filesystem::path created = dir / "new.bup";
    struct Case {
        const char* what;
        std::function<void()> run;
    } const cases[] = {
        {"open", [&] { window.openCatalogue(QString::fromStdString(catalogue.string())); }},
        {"new",
         [&] {
             doubles.fileDialogs.answers = {QString::fromStdString(created.string())};
             window.findChild<QAction*>(QStringLiteral("Men1"))->trigger();
         }},
        {"close", [&] { window.findChild<QAction*>(QStringLiteral("Men3"))->trigger(); }},
    };
    for (const Case& c : cases) {
        open(kThreeMirrors, 1);
        focusList();
        ASSERT_EQ(window.currentMirrorRow(), 1) << c.what;
        c.run();
        focusList();
        EXPECT_EQ(window.currentMirrorRow(), std::nullopt) << c.what;
    }
    // Opened again, the list has entries to take as current and still none
    // is chosen.
    window.openCatalogue(QString::fromStdString(catalogue.string()));
    focusList();
    remove();
    EXPECT_EQ(doubles.messages.shown, std::vector<QString>{QStringLiteral("text 7")});
    EXPECT_EQ(ReadBytes(catalogue), kThreeMirrors);
}

TEST_F(MirrorChoiceTest, AClickOrTheArrowKeysChooseTheEntry)
{
    open(kThreeMirrors);
    focusList();
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(2));
    remove();
    EXPECT_EQ(doubles.messages.shown, std::vector<QString>{QStringLiteral("Remove the mirror Work?")});

    // With no entry chosen, the first Down chooses the first entry.
    open(kThreeMirrors);
    focusList();
    QTest::keyClick(list(), Qt::Key_Down);
    QTest::keyClick(list(), Qt::Key_Down);
    remove();
    EXPECT_EQ(doubles.messages.shown, std::vector<QString>{QStringLiteral("Remove the mirror Music?")});
    EXPECT_EQ(ReadBytes(catalogue), kThreeMirrors);
}

// A right click on an entry chooses it before the menu opens; inside a
// selection of several it keeps the selection, outside it selects that one
// entry. A right click below the entries chooses none.
TEST_F(MirrorChoiceTest, ARightClickChoosesTheEntryUnderThePointer)
{
    struct Case {
        const char* what;
        std::optional<int> chosenBefore;
        std::vector<int> selectedBefore;
        std::optional<int> clickedRow;  // none: below the entries
        QString question;
        std::vector<int> selectedAfter;
    } const cases[] = {
        {"nothing chosen", std::nullopt, {}, 1, QStringLiteral("Remove the mirror Music?"), {1}},
        {"in the selection", 0, {0, 1, 2}, 2, QStringLiteral("Remove the mirror Work?"), {0, 1, 2}},
        {"outside the selection", 0, {0}, 2, QStringLiteral("Remove the mirror Work?"), {2}},
        {"below the entries", 0, {0, 1, 2}, std::nullopt, QStringLiteral("text 7"), {}},
    };
    for (const Case& c : cases) {
        open(kThreeMirrors);
        focusList();
        if (c.chosenBefore)
            list()->selectionModel()->setCurrentIndex(list()->model()->index(*c.chosenBefore, 0),
                                                      QItemSelectionModel::NoUpdate);
        for (int row : c.selectedBefore)
            list()->selectionModel()->select(list()->model()->index(row, 0), QItemSelectionModel::Select);

        removeFromPopUp(c.clickedRow ? rowCentre(*c.clickedRow) : belowTheRows());
        EXPECT_EQ(doubles.messages.shown, std::vector<QString>{c.question}) << c.what;
        EXPECT_EQ(selectedRows(), c.selectedAfter) << c.what;
        EXPECT_EQ(ReadBytes(catalogue), kThreeMirrors) << c.what;
    }
}

}  // namespace
}  // namespace vdx
