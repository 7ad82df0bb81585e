// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "search/SearchDialog.h"

#include "app/Application.h"
#include "app/MainWindow.h"
#include "browse/MirrorTreeModel.h"
#include "catalogue/MirrorListModel.h"
#include "lang/TextIds.h"
#include "platform/NativePath.h"
#include "search/SearchCatalogue.h"
#include "search/SearchHitsModel.h"
#include "support/PlatformDoubles.h"
#include "support/TestFiles.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace vdx {
namespace {

using testing::WriteBytes;
using testing::WriteLines;
using Hits = std::vector<std::string>;

// Three mirrors, in the file in the order of the sorted list.
const Hits kAllHits = {
    "CD1:\\music\\A.mp3", "CD1:\\mp3s\\notes.txt", "CD2:\\ångest\\ÅSA.MP3",
    "CD2:\\a.mp3.bak",    "CD3:\\x.txt",           "CD3:\\y.mp3",
};

// The count label: the number of hits and their total size.
QString CountText(int hits, int64_t bytes)
{
    return QStringLiteral("%1 (%2)").arg(hits).arg(
        QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat));
}

void SendMouse(QWidget* receiver, QEvent::Type type, Qt::MouseButton button, QPointF at = {5, 5})
{
    QMouseEvent event(type, at, receiver->mapToGlobal(at), button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(receiver, &event);
}

class SearchDialogTest : public ::testing::Test {
public:
    SearchDialogTest() : program(doubles.platform())
    {
        AppState& state = program.state();
        state.texts.setText(kTextStatusStart, "Status: ");
        state.texts.setText(kTextStatusTreeShown, "tree built in ");
        state.texts.setText(kTextInvalidPattern, "This search pattern cannot be used.");
        state.texts.setText(kTextCatalogueUnreadable, "The catalogue cannot be read.");
        state.texts.setText(kTextWaitForReader, "Wait for the search.");
        state.texts.setText(kTextHitCountWithSize, "%1 (%2)");
        state.texts.setText(kTextSizeInBytes, "%1 bytes");
        state.texts.setText(kTextCopyHits, "Copy");
        state.texts.setText(kTextColumnSize, "Size");
        state.texts.setText(kTextColumnMirror, "Mirror");
        catalogue = WriteLines(dir / "disks.bup",
                               {"/vdx11/", "<CD1>", ":\\music\\A.mp3/1", ":\\mp3s\\notes.txt/2", "", "<CD2>",
                                ":\\\xE5ngest\\\xC5SA.MP3/4", ":\\a.mp3.bak/3", "<CD3>", ":\\x.txt/5",
                                ":\\y.mp3/6", "</end of file/>"});
        main().openCatalogue(DisplayPath(catalogue));
        main().show();
        program.showModeless(FormNumber::Search);
        dialog = program.window<SearchDialog>();
    }

    MainWindow& main() { return program.mainWindow(); }
    template<class T = QWidget>
    T* control(const char* name)
    {
        return dialog->control<T>(name);
    }

    // Types the pattern and presses the search button; onYield acts at each
    // header line, with the number of that yield.
    Hits search(const QString& typed, const std::function<void(int)>& onYield = {})
    {
        control<QLineEdit>("Text1")->setText(typed);
        doubles.events.yields = 0;
        doubles.events.onYield = [this, onYield] {
            if (onYield)
                onYield(doubles.events.yields);
        };
        control<QPushButton>("Command1")->click();
        doubles.events.onYield = nullptr;
        return listed();
    }

    Hits listed()
    {
        Hits hits;
        const QAbstractItemModel* model = control<QTreeView>("List1")->model();
        for (int row = 0; row < model->rowCount(); ++row)
            hits.push_back(model->index(row, 0).data().toString().toStdString());
        return hits;
    }

    void selectMirrors(const std::vector<int>& rows)
    {
        auto* list = main().findChild<QListView*>(QStringLiteral("List1"));
        list->clearSelection();
        for (int row : rows)
            list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select);
    }

    void expectIdle()
    {
        EXPECT_FALSE(dialog->searching());
        EXPECT_FALSE(control("Command3")->isVisible());
        for (const char* name : {"Command2", "Option1", "Option2"})
            EXPECT_TRUE(control(name)->isEnabled()) << name;
        EXPECT_NE(dialog->cursor().shape(), Qt::WaitCursor);
        EXPECT_EQ(program.state().catalogueReaders, 0);
        EXPECT_TRUE(control<QLabel>("Label3")->text().startsWith(QString::number(listed().size()) + " ("));
    }

    void doubleClickHit(int row)
    {
        auto* list = control<QTreeView>("List1");
        const QModelIndex hit = list->model()->index(row, 0);
        list->setCurrentIndex(hit);
        SendMouse(list->viewport(), QEvent::MouseButtonDblClick, Qt::LeftButton,
                  list->visualRect(hit).center());
    }

    MirrorTreeModel* tree()
    {
        return qobject_cast<MirrorTreeModel*>(main().findChild<QTreeView*>(QStringLiteral("Tree1"))->model());
    }
    QString selectedNode()
    {
        const QModelIndex current = main().findChild<QTreeView*>(QStringLiteral("Tree1"))->currentIndex();
        return current.data(MirrorTreeModel::KeyRole).toString();
    }

    testing::TempDir dir;
    testing::ScriptedPlatform doubles;
    Application program;
    std::filesystem::path catalogue;
    SearchDialog* dialog = nullptr;
};

TEST_F(SearchDialogTest, ListsTheHitsCaseBlindAndShowsTheWrappedPattern)
{
    QAbstractItemModelTester tester(&dialog->hits(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    struct Case {
        const char* typed;
        const char* shown;
        Hits hits;
    } const cases[] = {
        {"MP3", "*MP3*", {kAllHits[0], kAllHits[1], kAllHits[2], kAllHits[3], kAllHits[5]}},
        {"*.mp3", "**.mp3*", {kAllHits[0], kAllHits[2], kAllHits[3], kAllHits[5]}},
        {"", "**", kAllHits},
        {"åsa", "*åsa*", {kAllHits[2]}},
        {"*x.TXT*", "*x.TXT*", {kAllHits[4]}},
        {"nothing", "*nothing*", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(search(QString::fromUtf8(c.typed)), c.hits) << c.typed;
        EXPECT_EQ(control<QLineEdit>("Text1")->text(), QString::fromUtf8(c.shown)) << c.typed;
        EXPECT_EQ(doubles.events.yields, 3) << "one yield per header: " << c.typed;
        expectIdle();
    }
    EXPECT_TRUE(doubles.messages.shown.empty());
}

// Sizes in the catalogue: A.mp3 1, notes.txt 2, ÅSA.MP3 4, a.mp3.bak 3, x.txt 5, y.mp3 6.
TEST_F(SearchDialogTest, SizeBoxesKeepTheHitsWithinTheirBoundsInTheChosenUnit)
{
    auto* atLeast = control<QLineEdit>("Text2");
    auto* atMost = control<QLineEdit>("Text3");
    auto* unit = control<QComboBox>("Combo1");
    ASSERT_EQ(unit->count(), 4);
    EXPECT_EQ(unit->currentIndex(), 0);
    struct Case {
        const char* atLeast;
        const char* atMost;
        int unit;
        Hits hits;
    } const cases[] = {
        {"", "", 0, kAllHits},
        {"3", "", 0, {kAllHits[2], kAllHits[3], kAllHits[4], kAllHits[5]}},
        {"", "2", 0, {kAllHits[0], kAllHits[1]}},
        {"2", "4", 0, {kAllHits[1], kAllHits[2], kAllHits[3]}},
        {" 4 ", "4", 0, {kAllHits[2]}},
        {"7", "", 0, {}},
        {"", "0.001", 1, {kAllHits[0]}},  // 1.024 bytes, rounded to 1
        {"", "1", 2, kAllHits},
        {"1", "", 3, {}},
    };
    for (const Case& c : cases) {
        atLeast->setText(QString::fromUtf8(c.atLeast));
        atMost->setText(QString::fromUtf8(c.atMost));
        unit->setCurrentIndex(c.unit);
        EXPECT_EQ(search(""), c.hits) << c.atLeast << ".." << c.atMost << " unit " << c.unit;
        expectIdle();
    }
    EXPECT_TRUE(doubles.messages.shown.empty());
}

TEST_F(SearchDialogTest, SizeBoxesWithoutASizeOrCrossedAreRefused)
{
    program.state().texts.setText(kTextSizeInvalid, "%1 is not a size.");
    program.state().texts.setText(kTextSizeRangeCrossed, "The bounds cross.");
    const Hits before = search("mp3");
    struct Case {
        const char* atLeast;
        const char* atMost;
        const char* message;
    } const cases[] = {
        {"big", "", "big is not a size."},
        {"", "-1", "-1 is not a size."},
        {"1", "1.2.3", "1.2.3 is not a size."},
        {"5", "4", "The bounds cross."},
    };
    for (const Case& c : cases) {
        doubles.messages.shown.clear();
        control<QLineEdit>("Text2")->setText(QString::fromUtf8(c.atLeast));
        control<QLineEdit>("Text3")->setText(QString::fromUtf8(c.atMost));
        doubles.events.yields = 0;
        control<QPushButton>("Command1")->click();
        ASSERT_EQ(doubles.messages.shown.size(), 1u) << c.atLeast << ".." << c.atMost;
        EXPECT_EQ(doubles.messages.shown[0], QString::fromUtf8(c.message));
        EXPECT_EQ(doubles.events.yields, 0) << "nothing is read";
        EXPECT_EQ(listed(), before) << "the hits stay";
    }
}

TEST_F(SearchDialogTest, SearchingStateLastsUntilTheEnd)
{
    bool checked = false;
    search("mp3", [&](int yield) {
        if (yield != 2)
            return;
        checked = true;
        EXPECT_TRUE(dialog->searching());
        EXPECT_TRUE(control("Command3")->isVisible());
        EXPECT_EQ(control("Command3")->geometry(), control("Command1")->geometry());
        for (const char* name : {"Command2", "Option1", "Option2"})
            EXPECT_FALSE(control(name)->isEnabled()) << name;
        for (const char* name : {"Text1", "List1", "Command1", "Command3"})
            EXPECT_TRUE(control(name)->isEnabled()) << name;
        EXPECT_EQ(dialog->cursor().shape(), Qt::WaitCursor);
        EXPECT_EQ(program.state().catalogueReaders, 1);
        // The hits of the first mirror are listed while the second is read.
        EXPECT_EQ(listed(), (Hits{kAllHits[0], kAllHits[1]}));

        SendMouse(control("Command3"), QEvent::MouseMove, Qt::NoButton);
        EXPECT_EQ(control("Command3")->cursor().shape(), Qt::ArrowCursor);

        // One search at a time: a second press is passed over.
        control<QPushButton>("Command1")->click();
        EXPECT_EQ(doubles.events.yields, 2);
    });
    EXPECT_TRUE(checked);
    EXPECT_EQ(listed(), (Hits{kAllHits[0], kAllHits[1], kAllHits[2], kAllHits[3], kAllHits[5]}));
    expectIdle();
}

TEST_F(SearchDialogTest, ScopeIsTakenFromTheMainWindowsListAtEachHeader)
{
    struct Case {
        const char* what;
        bool selectedOnly;
        std::vector<std::string> names;  // the main window's list
        std::vector<int> selected;
        std::function<void(SearchDialogTest&, int)> meanwhile;
        Hits hits;
    } const cases[] = {
        {"every mirror", false, {"CD1", "CD2", "CD3"}, {}, {}, kAllHits},
        {"none selected", true, {"CD1", "CD2", "CD3"}, {}, {}, {}},
        {"one selected", true, {"CD1", "CD2", "CD3"}, {1}, {}, {kAllHits[2], kAllHits[3]}},
        {"names differ in case", true, {"cd1", "CD2", "cd3"}, {0, 2}, {}, {}},
        {"empty list, every mirror", false, {}, {}, {}, {}},
        {"empty list, selected", true, {}, {}, {}, {}},
        {"selection changed at the second header",
         true,
         {"CD1", "CD2", "CD3"},
         {0},
         [](SearchDialogTest& test, int yield) {
             if (yield == 2)
                 test.selectMirrors({2});
         },
         {kAllHits[0], kAllHits[1], kAllHits[4], kAllHits[5]}},
    };
    for (const Case& c : cases) {
        main().mirrorList().setNames(c.names);
        selectMirrors(c.selected);
        control<QRadioButton>(c.selectedOnly ? "Option2" : "Option1")->setChecked(true);
        EXPECT_EQ(search("",
                         [&](int yield) {
                             if (c.meanwhile)
                                 c.meanwhile(*this, yield);
                         }),
                  c.hits)
            << c.what;
    }
}

// A click on cancel made while the first mirror is read is handled when the
// queue runs at the second header; the second mirror is still searched and
// the search stops at the third header.
TEST_F(SearchDialogTest, CancelIsSeenAtTheHeaderAfterTheClickIsHandled)
{
    EXPECT_EQ(search("",
                     [this](int yield) {
                         if (yield == 2)
                             control<QPushButton>("Command3")->click();
                     }),
              (Hits{kAllHits[0], kAllHits[1], kAllHits[2], kAllHits[3]}));
    EXPECT_EQ(doubles.events.yields, 2);
    expectIdle();
    EXPECT_EQ(control<QLabel>("Label3")->text(), CountText(4, 1 + 2 + 4 + 3));

    // Each search starts afresh.
    EXPECT_EQ(search(""), kAllHits);
    control<QPushButton>("Command3")->click();
    EXPECT_EQ(search(""), kAllHits);
}

TEST_F(SearchDialogTest, DoubleClickOnAHitShowsItsPlaceInTheTree)
{
    search("");
    QWidget* viewport = control<QTreeView>("List1")->viewport();
    SendMouse(viewport, QEvent::MouseButtonDblClick, Qt::LeftButton, QPointF(5, viewport->height() - 5));
    EXPECT_FALSE(tree()->hasTree()) << "no hit selected";

    doubleClickHit(2);
    EXPECT_EQ(tree()->rootIndex().data().toString(), QStringLiteral("CD2"));
    EXPECT_EQ(selectedNode(), QStringLiteral("CD2\\ångest\\ÅSA.MP3"));
    EXPECT_TRUE(dialog->isVisible());

    doubleClickHit(4);
    EXPECT_EQ(selectedNode(), QStringLiteral("CD3\\x.txt"));
    EXPECT_TRUE(doubles.messages.shown.empty());
}

// Hits whose paths lost characters show the names the file system gave,
// with the catalogue's form in the tool tip; other hits have no tip. The
// tree shows such a hit by its stored key, and of two entries stored alike,
// the one of the hit's original.
TEST_F(SearchDialogTest, HitsWithOriginalNamesShowThemWithTheStoredFormInTheTip)
{
    program.state().texts.setText(kTextStoredNameTip, "Stored as: %1");
    const auto names = WriteLines(dir / "names.bup",
                                  {"/vdx11/", "<CD1>", ":\\??????\\a.txt/1", ":\\?.jpg/2", ":\\plain.txt/3",
                                   ":\\??????\\a.txt/4", "</end of file/>"});
    WriteBytes(dir / "names.bup.info",
               R"({"format": "Vellumdex mirror records", "version": 1, "mirrors": {"CD1": {"originalNames": )"
               R"("??????/a.txt|0|Привет/a.txt|?.jpg|0|雪.jpg|??????/a.txt|1|Пример/a.txt"}}})");
    main().openCatalogue(DisplayPath(names));

    EXPECT_EQ(search(""),
              (Hits{"CD1:\\Привет\\a.txt", "CD1:\\雪.jpg", "CD1:\\plain.txt", "CD1:\\Пример\\a.txt"}));
    const QAbstractItemModel* model = control<QTreeView>("List1")->model();
    const char* const tips[] = {"Stored as: CD1:\\??????\\a.txt", "Stored as: CD1:\\?.jpg", nullptr};
    for (int row = 0; row < 3; ++row) {
        const QVariant tip = model->index(row, SearchHitsModel::HitColumn).data(Qt::ToolTipRole);
        if (tips[row])
            EXPECT_EQ(tip.toString(), QString::fromUtf8(tips[row])) << row;
        else
            EXPECT_FALSE(tip.isValid()) << row << ": " << tip.toString().toStdString();
    }
    EXPECT_EQ(search("雪"), Hits{"CD1:\\雪.jpg"});
    EXPECT_EQ(model->index(0, SearchHitsModel::HitColumn).data(Qt::ToolTipRole).toString(),
              QStringLiteral("Stored as: CD1:\\?.jpg"));

    search("");
    for (const auto& [row, folder] :
         {std::pair{0, "Привет"}, std::pair{3, "Пример"}, std::pair{0, "Привет"}}) {
        doubleClickHit(row);
        EXPECT_EQ(selectedNode(), QStringLiteral("CD1\\??????\\a.txt"));
        EXPECT_EQ(
            main().findChild<QTreeView*>(QStringLiteral("Tree1"))->currentIndex().parent().data().toString(),
            QString::fromUtf8(folder));
    }
    EXPECT_TRUE(doubles.messages.shown.empty());
}

// The tree reads the catalogue on its own handle while the search holds it
// open, and the search reads on.
TEST_F(SearchDialogTest, AHitCanBeShownWhileTheSearchRuns)
{
    EXPECT_EQ(search("",
                     [this](int yield) {
                         if (yield == 2)
                             doubleClickHit(1);
                     }),
              kAllHits);
    EXPECT_EQ(selectedNode(), QStringLiteral("CD1\\mp3s\\notes.txt"));
}

TEST_F(SearchDialogTest, AnInvalidPatternIsReportedAndNothingIsSearched)
{
    search("");
    for (const char* typed : {"[abc", "[z-a]"}) {
        doubles.messages.shown.clear();
        EXPECT_TRUE(search(QString::fromLatin1(typed)).empty()) << typed;
        EXPECT_EQ(doubles.events.yields, 0) << typed;
        EXPECT_EQ(control<QLineEdit>("Text1")->text(), QStringLiteral("*%1*").arg(QLatin1String(typed)));
        ASSERT_EQ(doubles.messages.shown.size(), 1u) << typed;
        EXPECT_TRUE(
            doubles.messages.shown[0].startsWith(QStringLiteral("This search pattern cannot be used.\n\n")))
            << doubles.messages.shown[0].toStdString();
        expectIdle();
    }
}

TEST_F(SearchDialogTest, WithoutACatalogueNothingChanges)
{
    search("mp3");
    main().closeCatalogue();
    EXPECT_TRUE(search("txt").empty());
    EXPECT_EQ(control<QLineEdit>("Text1")->text(), QStringLiteral("txt"));
    EXPECT_EQ(control<QLabel>("Label3")->text(), CountText(0, 0));
    EXPECT_EQ(doubles.events.yields, 0);
    EXPECT_TRUE(doubles.messages.shown.empty());
}

// The hits of one catalogue are never shown as those of the next, nor of
// none; a dialog that was cancelled replaces nothing and keeps them.
TEST_F(SearchDialogTest, OpenNewAndCloseEmptyTheHits)
{
    const std::filesystem::path other =
        WriteLines(dir / "other.bup", {"/vdx11/", "<CD9>", "</end of file/>"});
    struct Case {
        const char* menu;
        std::optional<QString> chosen;
        bool emptied;
    } const cases[] = {
        {"Men2", std::nullopt, false},
        {"Men1", std::nullopt, false},
        {"Men2", DisplayPath(other), true},
        {"Men1", DisplayPath(dir / "new.bup"), true},
        {"Men2", DisplayPath(WriteLines(dir / "not.bup", {"hello"})), true},
        {"Men3", std::nullopt, true},
    };
    for (const Case& c : cases) {
        main().openCatalogue(DisplayPath(catalogue));
        ASSERT_EQ(search("mp3").size(), 5u);
        doubles.fileDialogs.answers = {c.chosen};
        main().findChild<QAction*>(QLatin1String(c.menu))->trigger();
        EXPECT_EQ(listed().empty(), c.emptied) << c.menu;
        EXPECT_EQ(control<QLabel>("Label3")->text(),
                  c.emptied ? CountText(0, 0) : CountText(5, 1 + 2 + 4 + 3 + 6))
            << c.menu;
    }
}

// A hit left over from a catalogue no longer open shows nothing and says
// nothing.
TEST_F(SearchDialogTest, AHitWithoutAnOpenCatalogueShowsNothing)
{
    search("");
    program.state().currentCatalogue.clear();
    doubleClickHit(2);
    EXPECT_FALSE(tree()->hasTree());
    EXPECT_TRUE(doubles.messages.shown.empty());
}

// Enter on the hit list shows the selected hit, as a double-click does,
// and does not press the default button (a new search).
TEST_F(SearchDialogTest, EnterOnAHitShowsIt)
{
    search("");
    auto* list = control<QTreeView>("List1");
    doubles.events.yields = 0;
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(tree()->hasTree()) << "no hit selected";

    for (const auto& [row, key, modifiers] :
         {std::tuple{2, Qt::Key_Return, Qt::NoModifier}, std::tuple{4, Qt::Key_Enter, Qt::KeypadModifier}}) {
        list->setCurrentIndex(list->model()->index(row, 0));
        QTest::keyClick(list, key, modifiers);
        EXPECT_EQ(selectedNode(), QString::fromStdString(SplitSearchHit(kAllHits[size_t(row)]).nodeKey))
            << row;
    }
    EXPECT_EQ(doubles.events.yields, 0);
    EXPECT_EQ(listed(), kAllHits);
}

// Showing a hit moves the dialog beside the main window where the screen
// has room; where it has none the dialog goes behind the main window until
// the search command shows it again.
TEST_F(SearchDialogTest, AShownHitIsNotCoveredByTheDialog)
{
    QCoreApplication::processEvents();
    const QRect screen = main().screen()->availableGeometry();
    search("");

    // Room on the right of a main window at the screen's left edge.
    main().move(screen.topLeft());
    dialog->resize(screen.width() - main().frameGeometry().width() - 20, dialog->height());
    dialog->move(main().frameGeometry().topLeft() + QPoint(10, 10));
    QCoreApplication::processEvents();
    doubleClickHit(2);
    EXPECT_EQ(dialog->frameGeometry().left(), main().frameGeometry().right() + 1);
    EXPECT_FALSE(dialog->frameGeometry().intersects(main().frameGeometry()));
    EXPECT_FALSE(dialog->behindOwner());
    EXPECT_TRUE(dialog->isVisible());

    // Not over the main window: it stays where it is.
    const QPoint aside = dialog->frameGeometry().topLeft();
    doubleClickHit(4);
    EXPECT_EQ(dialog->frameGeometry().topLeft(), aside);

    // No room on either side.
    dialog->resize(screen.width(), dialog->height());
    dialog->move(screen.topLeft());
    QCoreApplication::processEvents();
    doubleClickHit(2);
    EXPECT_TRUE(dialog->behindOwner());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowType(), Qt::Window);
    EXPECT_EQ(selectedNode(), QStringLiteral("CD2\\ångest\\ÅSA.MP3"));
    EXPECT_TRUE(QTest::qWaitForWindowActive(&main()));
    doubleClickHit(4);
    EXPECT_TRUE(dialog->behindOwner());
    EXPECT_EQ(listed(), kAllHits);

    // The search command brings it back above the main window.
    main().findChild<QAction*>(QStringLiteral("Men13"))->trigger();
    EXPECT_FALSE(dialog->behindOwner());
    EXPECT_EQ(dialog->windowType(), Qt::Dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(listed(), kAllHits);
}

TEST_F(SearchDialogTest, EscapeHidesTheDialogOnlyWhenOkWould)
{
    search("", [this](int yield) {
        if (yield == 2)
            QTest::keyClick(dialog, Qt::Key_Escape);
    });
    EXPECT_TRUE(dialog->isVisible()) << "a search was running";
    QTest::keyClick(control("Text1"), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(listed(), kAllHits);
}

TEST_F(SearchDialogTest, ACatalogueGoneSinceItWasOpenedIsReported)
{
    std::filesystem::remove(catalogue);
    EXPECT_TRUE(search("mp3").empty());
    ASSERT_EQ(doubles.messages.shown.size(), 1u);
    EXPECT_TRUE(doubles.messages.shown[0].startsWith(QStringLiteral("The catalogue cannot be read.\n\n")));
    EXPECT_TRUE(doubles.messages.shown[0].contains(DisplayPath(catalogue)));
    expectIdle();
}

TEST_F(SearchDialogTest, CommandsThatWouldReplaceTheCatalogueWaitForTheSearch)
{
    search("", [this](int yield) {
        if (yield != 1)
            return;
        for (const char* menu : {"Men1", "Men2", "Men3"})
            main().findChild<QAction*>(QLatin1String(menu))->trigger();
    });
    EXPECT_EQ(doubles.messages.shown, std::vector<QString>(3, QStringLiteral("Wait for the search.")));
    EXPECT_TRUE(doubles.fileDialogs.requests.empty());
    EXPECT_EQ(listed(), kAllHits);
    EXPECT_EQ(program.state().currentCatalogue, catalogue);

    main().findChild<QAction*>(QStringLiteral("Men3"))->trigger();
    EXPECT_FALSE(program.state().catalogueOpen());
}

TEST_F(SearchDialogTest, ClosingTheMainWindowStopsTheSearchAtOnce)
{
    search("", [this](int yield) {
        if (yield == 1)
            main().close();
    });
    EXPECT_TRUE(main().programEnded());
    EXPECT_EQ(doubles.events.yields, 1);
    EXPECT_TRUE(listed().empty());
    EXPECT_FALSE(dialog->isVisible());
    expectIdle();
}

TEST_F(SearchDialogTest, OkHidesTheDialogAndKeepsItsContents)
{
    control<QRadioButton>("Option2")->setChecked(true);
    selectMirrors({0});
    search("mp3");
    control<QPushButton>("Command2")->click();
    EXPECT_FALSE(dialog->isVisible());

    program.showModeless(FormNumber::Search);
    QCoreApplication::processEvents();
    EXPECT_EQ(listed(), (Hits{kAllHits[0], kAllHits[1]}));
    EXPECT_EQ(control<QLineEdit>("Text1")->text(), QStringLiteral("*mp3*"));
    EXPECT_TRUE(control<QRadioButton>("Option2")->isChecked());
    EXPECT_EQ(control<QLabel>("Label3")->text(), CountText(2, 1 + 2));
}

TEST_F(SearchDialogTest, TheFocusGoesToThePattern)
{
    control<QPushButton>("Command2")->click();
    program.showModeless(FormNumber::Search);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->focusWidget(), control("Text1"));

    control("List1")->setFocus();
    dialog->setFocus();
    EXPECT_EQ(dialog->focusWidget(), control("Text1"));
}

// Wider or narrower, the frame and the list follow, OK stays centred and
// the height returns to 6675 twips.
TEST_F(SearchDialogTest, ResizeLaysTheDialogOut)
{
    const TwipsScale twips = ScreenScale(*dialog);
    for (int width : {9000, 5000}) {
        dialog->resize(twips.xToPixels(width), twips.yToPixels(3000));
        QCoreApplication::processEvents();
        const QRect outer = dialog->frameGeometry();
        const double outerWidth = twips.xToTwips(outer.width());
        EXPECT_EQ(outer.height(), twips.yToPixels(6675)) << width;
        // Edges are rounded to pixels one by one, so a size can differ by one.
        EXPECT_NEAR(control("Frame1")->width(), twips.xToPixels(outerWidth - 120 - 240), 1) << width;
        EXPECT_NEAR(control("List1")->width(), twips.xToPixels(outerWidth - 120 - 240), 1) << width;
        EXPECT_NEAR(control("Command2")->x(), twips.xToPixels(outerWidth / 2 - 1095.0 / 2), 1) << width;
        EXPECT_NEAR(control("Text1")->width(), twips.xToPixels(5655), 1) << width;
    }
}

// The size header sorts the hits largest first, a new search keeps that
// order, and a double-click shows the hit of its row.
TEST_F(SearchDialogTest, TheSizeHeaderSortsTheHits)
{
    search("mp3");
    auto* list = control<QTreeView>("List1");
    QHeaderView* header = list->header();
    EXPECT_EQ(header->sortIndicatorSection(), -1);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(SearchHitsModel::SizeColumn) + 5, 5));
    const Hits bySize = {kAllHits[5], kAllHits[2], kAllHits[3], kAllHits[1], kAllHits[0]};
    EXPECT_EQ(listed(), bySize);
    EXPECT_EQ(search("mp3"), bySize);
    EXPECT_EQ(list->model()->index(0, SearchHitsModel::MirrorColumn).data().toString(),
              QStringLiteral("CD3"));
    doubleClickHit(1);
    EXPECT_EQ(selectedNode(), QStringLiteral("CD2\\ångest\\ÅSA.MP3"));
}

// The pop-up menu's Copy puts the selected hits on the clipboard as lines
// of mirror, path and bytes; without a selection it is disabled.
TEST_F(SearchDialogTest, CopyPutsTheSelectedHitsOnTheClipboard)
{
    search("mp3");
    auto* list = control<QTreeView>("List1");
    QGuiApplication::clipboard()->clear();
    Q_EMIT list->customContextMenuRequested(QPoint(5, 5));
    auto* menu = dialog->findChild<QMenu*>(QStringLiteral("HitMenu"));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    QAction* copy = menu->actions().front();
    EXPECT_EQ(copy->text(), QStringLiteral("Copy"));
    EXPECT_FALSE(copy->isEnabled());
    menu->close();

    for (int row : {3, 0})
        list->selectionModel()->select(list->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    Q_EMIT list->customContextMenuRequested(QPoint(5, 5));
    EXPECT_TRUE(copy->isEnabled());
    copy->trigger();
    dialog->findChild<QMenu*>(QStringLiteral("HitMenu"))->close();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("CD1\t:\\music\\A.mp3\t1\nCD2\t:\\a.mp3.bak\t3\n"));
}

}  // namespace
}  // namespace vdx
