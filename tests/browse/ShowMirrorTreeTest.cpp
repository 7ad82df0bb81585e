// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Application.h"
#include "app/MainWindow.h"
#include "browse/MirrorTreeModel.h"
#include "common/AppState.h"
#include "lang/MessageText.h"
#include "lang/TextIds.h"
#include "platform/NativePath.h"
#include "scan/ScanTrees.h"
#include "support/PlatformDoubles.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace vdx {
namespace {

using testing::WriteBytes;
using testing::WriteLines;
using testing::WriteWorkedExample;

// "key | text | picture | parent's key" for every node, depth first, in the
// order shown.
void Walk(const QAbstractItemModel& model, const QModelIndex& parent, std::vector<std::string>& rows)
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex node = model.index(row, 0, parent);
        rows.push_back(node.data(MirrorTreeModel::KeyRole).toString().toStdString() + " | " +
                       node.data().toString().toStdString() + " | " +
                       std::to_string(node.data(MirrorTreeModel::PictureRole).toInt()) + " | " +
                       parent.data(MirrorTreeModel::KeyRole).toString().toStdString());
        Walk(model, node, rows);
    }
}

class ShowMirrorTreeTest : public ::testing::Test {
protected:
    ShowMirrorTreeTest() : window(state, doubles.platform())
    {
        state.texts.setText(kTextStatusStart, "Status: ");
        state.texts.setText(kTextStatusTreeShown, "tree built in ");
        state.texts.setText(kTextCatalogueUnreadable, "The catalogue cannot be read.");
        window.show();
        state.currentCatalogue = WriteWorkedExample(dir / "disks.bup");
    }

    QTreeView* tree() { return window.findChild<QTreeView*>(QStringLiteral("Tree1")); }
    MirrorTreeModel* model() { return qobject_cast<MirrorTreeModel*>(tree()->model()); }
    std::vector<std::string> nodes()
    {
        std::vector<std::string> rows;
        Walk(*model(), QModelIndex(), rows);
        return rows;
    }
    QString status() { return window.findChild<QLineEdit*>(QStringLiteral("Text1"))->text(); }

    // Another window takes the focus, so the tree's handing it back shows.
    void focusElsewhere()
    {
        other.show();
        other.activateWindow();
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), &other);
    }

    testing::TempDir dir;
    AppState state;
    testing::ScriptedPlatform doubles;
    MainWindow window;
    QDialog other;
};

TEST_F(ShowMirrorTreeTest, WorkedExampleOpensTheRootOneLevel)
{
    window.showMirrorTree("Holiday", "");
    EXPECT_EQ(nodes(),
              (std::vector<std::string>{
                  "Holiday | Holiday | 1 | ",
                  "Holiday\\img | img | 2 | Holiday",
                  "Holiday\\img\\beach | beach | 2 | Holiday\\img",
                  "Holiday\\img\\beach\\sun.jpg | sun.jpg | 3 | Holiday\\img\\beach",
                  "Holiday\\img\\index.htm | index.htm | 3 | Holiday\\img",
                  "Holiday\\notes.txt | notes.txt | 3 | Holiday",
              }));
    EXPECT_TRUE(tree()->isExpanded(model()->rootIndex()));
    EXPECT_FALSE(tree()->isExpanded(model()->find("Holiday\\img")));
    EXPECT_FALSE(tree()->currentIndex().isValid());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Status: tree built in \\d+(\\.\\d{1,5})? s$"))
                    .match(status())
                    .hasMatch())
        << status().toStdString();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(doubles.messages.shown.empty());
}

TEST_F(ShowMirrorTreeTest, SelectsTheNodeOfTheKeyAndOpensTheFoldersAboveIt)
{
    focusElsewhere();
    window.showMirrorTree("Holiday", "Holiday\\img\\beach\\sun.jpg");
    QCoreApplication::processEvents();

    const QModelIndex sun = model()->find("Holiday\\img\\beach\\sun.jpg");
    EXPECT_EQ(tree()->currentIndex(), sun);
    EXPECT_TRUE(tree()->selectionModel()->isSelected(sun));
    EXPECT_TRUE(tree()->isExpanded(model()->find("Holiday\\img")));
    EXPECT_TRUE(tree()->isExpanded(model()->find("Holiday\\img\\beach")));
    EXPECT_TRUE(tree()->viewport()->rect().intersects(tree()->visualRect(sun)));
    EXPECT_EQ(QApplication::activeWindow(), &window);
}

// A name no header carries, and a key no node has: the root alone or the
// tree without a selection, and the focus still comes back.
TEST_F(ShowMirrorTreeTest, WhatIsNotThereShowsTheRootOrNoSelection)
{
    struct Case {
        const char* mirror;
        const char* key;
        size_t nodes;
    } const cases[] = {
        {"Nobody", "Nobody\\a.txt", 1},
        {"holiday", "holiday\\notes.txt", 1},  // names are case-sensitive
        {"Holiday", "Holiday\\img\\sun.jpg", 6},
    };
    for (const Case& c : cases) {
        focusElsewhere();
        window.showMirrorTree(c.mirror, c.key);
        QCoreApplication::processEvents();
        EXPECT_EQ(nodes().size(), c.nodes) << c.mirror;
        EXPECT_EQ(model()->rootIndex().data().toString(), QString::fromLatin1(c.mirror));
        EXPECT_FALSE(tree()->currentIndex().isValid()) << c.mirror;
        EXPECT_EQ(QApplication::activeWindow(), &window) << c.mirror;
    }
    EXPECT_TRUE(doubles.messages.shown.empty());
}

// Siblings show folders first, each group case-blind as the mirror list
// sorts (these names sort the same in every locale); a key still selects
// its node wherever sorting put it.
TEST_F(ShowMirrorTreeTest, SiblingsAreSortedAndAKeyStillSelectsItsNode)
{
    state.currentCatalogue =
        WriteLines(dir / "sorted.bup",
                   {"/vdx11/", "<M>", ":\\zeta\\b.txt/1", ":\\zeta\\A.txt/1", ":\\Alpha\\a.txt/1",
                    ":\\z.txt/1", ":\\Beta.txt/1", "</end of file/>"});
    focusElsewhere();
    window.showMirrorTree("M", "M\\zeta\\b.txt");
    QCoreApplication::processEvents();

    EXPECT_EQ(nodes(),
              (std::vector<std::string>{
                  "M | M | 1 | ",
                  "M\\Alpha | Alpha | 2 | M",
                  "M\\Alpha\\a.txt | a.txt | 3 | M\\Alpha",
                  "M\\zeta | zeta | 2 | M",
                  "M\\zeta\\A.txt | A.txt | 3 | M\\zeta",
                  "M\\zeta\\b.txt | b.txt | 3 | M\\zeta",
                  "M\\Beta.txt | Beta.txt | 3 | M",
                  "M\\z.txt | z.txt | 3 | M",
              }));
    const QModelIndex selected = tree()->currentIndex();
    EXPECT_EQ(selected.data(MirrorTreeModel::KeyRole).toString(), QStringLiteral("M\\zeta\\b.txt"));
    EXPECT_EQ(selected.row(), 1);
    EXPECT_EQ(selected.parent().row(), 1);
    EXPECT_TRUE(tree()->isExpanded(selected.parent()));
    EXPECT_EQ(QApplication::activeWindow(), &window);
}

// A click on the size header puts the largest first among siblings; the
// selection stays on its node, and the next tree comes in that order with
// its hit selected.
TEST_F(ShowMirrorTreeTest, TheSizeHeaderSortsSiblingsLargestFirst)
{
    state.currentCatalogue = WriteLines(dir / "sizes.bup",
                                        {"/vdx11/", "<M>", ":\\small\\a/1", ":\\big\\b/100", ":\\big\\c/5",
                                         ":\\mid.txt/50", "</end of file/>"});
    window.showMirrorTree("M", "M\\small\\a");
    QHeaderView* header = tree()->header();
    ASSERT_FALSE(header->isHidden());
    EXPECT_EQ(model()->headerData(MirrorTreeModel::SizeColumn, Qt::Horizontal).toString(),
              DisplayText(state.texts, kTextColumnSize));
    auto rootRows = [this] {
        std::vector<std::string> rows;
        const QModelIndex root = model()->rootIndex();
        rows.reserve(size_t(model()->rowCount(root)));
        for (int row = 0; row < model()->rowCount(root); ++row)
            rows.push_back(model()->index(row, 0, root).data().toString().toStdString());
        return rows;
    };
    EXPECT_EQ(rootRows(), (std::vector<std::string>{"big", "small", "mid.txt"}));

    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(MirrorTreeModel::SizeColumn) + 5, 5));
    EXPECT_EQ(rootRows(), (std::vector<std::string>{"big", "mid.txt", "small"}));
    EXPECT_EQ(tree()->currentIndex().data(MirrorTreeModel::KeyRole).toString(),
              QStringLiteral("M\\small\\a"));

    window.showMirrorTree("M", "M\\big\\c");
    EXPECT_EQ(rootRows(), (std::vector<std::string>{"big", "mid.txt", "small"}));
    const QModelIndex selected = tree()->currentIndex();
    EXPECT_EQ(selected.data(MirrorTreeModel::KeyRole).toString(), QStringLiteral("M\\big\\c"));
    EXPECT_EQ(selected.row(), 1);
    EXPECT_TRUE(tree()->isExpanded(selected.parent()));
}

// A scanned mirror's tree shows its times, read from the store beside the
// catalogue; a click on the header puts the newest first.
TEST_F(ShowMirrorTreeTest, TheModifiedHeaderSortsSiblingsNewestFirst)
{
    state.texts.setText(kTextColumnModified, "Modified");
    testing::MakeScannerExample(dir / "E");
    testing::SetModificationTime(dir / "E" / "docs" / "old" / "c.txt", testing::SomeTimeAfter(10));
    testing::SetModificationTime(dir / "E" / "docs" / "b.txt", testing::SomeTimeAfter(20));
    testing::SetModificationTime(dir / "E" / "a.txt", testing::SomeTimeAfter(30));
    testing::ScanAsMirror(state.currentCatalogue, dir / "E", "Scanned", dir / "work");
    window.showMirrorTree("Scanned", "");
    EXPECT_EQ(model()->headerData(MirrorTreeModel::ModifiedColumn, Qt::Horizontal).toString(),
              QStringLiteral("Modified"));
    const QModelIndex docs = model()->find("Scanned\\docs");
    ASSERT_TRUE(docs.isValid());
    const QString shown = docs.siblingAtColumn(MirrorTreeModel::ModifiedColumn).data().toString();
    EXPECT_EQ(shown,
              QLocale().toString(QDateTime::fromSecsSinceEpoch(testing::SomeTimeAfter(20) / 1000000000),
                                 QLocale::ShortFormat));
    const auto rootRows = [this] {
        std::vector<std::string> rows;
        const QModelIndex root = model()->rootIndex();
        for (int row = 0; row < model()->rowCount(root); ++row)
            rows.push_back(model()->index(row, 0, root).data().toString().toStdString());
        return rows;
    };
    EXPECT_EQ(rootRows(), (std::vector<std::string>{"docs", "a.txt"}));
    QHeaderView* header = tree()->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(MirrorTreeModel::ModifiedColumn) + 5, 5));
    EXPECT_EQ(rootRows(), (std::vector<std::string>{"a.txt", "docs"}));

    // A mirror typed by hand has no times to show.
    window.showMirrorTree("Holiday", "");
    EXPECT_FALSE(model()
                     ->find("Holiday\\notes.txt")
                     .siblingAtColumn(MirrorTreeModel::ModifiedColumn)
                     .data()
                     .isValid());
}

TEST_F(ShowMirrorTreeTest, ReadsOnlyTheMirrorAndKeepsOddNames)
{
    state.currentCatalogue = WriteLines(
        dir / "odd.bup",
        {"/vdx11/", "<a>b>", ":\\x.txt/1", ":\\x.txt/1", "", "<Next>", ":\\y.txt/2", "</end of file/>"});
    window.showMirrorTree("a>b", "");
    EXPECT_EQ(nodes(), (std::vector<std::string>{"a>b | a>b | 1 | ", "a>b\\x.txt | x.txt | 3 | a>b"}));
}

TEST_F(ShowMirrorTreeTest, AnUnreadableCatalogueShowsWhyAndTheRootAlone)
{
    window.showMirrorTree("Holiday", "");
    state.currentCatalogue = dir / "gone.bup";
    window.showMirrorTree("Holiday", "Holiday\\notes.txt");

    EXPECT_EQ(nodes(), std::vector<std::string>{"Holiday | Holiday | 1 | "});
    ASSERT_EQ(doubles.messages.shown.size(), 1u);
    EXPECT_TRUE(doubles.messages.shown[0].startsWith(QStringLiteral("The catalogue cannot be read.\n\n")));
    EXPECT_TRUE(doubles.messages.shown[0].contains(DisplayPath(dir / "gone.bup")))
        << doubles.messages.shown[0].toStdString();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Entries whose names lost characters in the code page show the names the
// file system gave them, with the stored form in the tool tip; parts that
// kept their names (the "a.txt" below "Привет") have no such tip.
TEST_F(ShowMirrorTreeTest, OriginalNamesAreShownWithTheStoredFormInTheTip)
{
    state.texts.setText(kTextStoredNameTip, "Stored as: %1");
    state.texts.setText(kTextOriginalNamesDamaged, "%1 names damaged");
    state.currentCatalogue = WriteLines(
        dir / "names.bup",
        {"/vdx11/", "<M>", ":\\??????\\a.txt/1", ":\\?.jpg/2", ":\\plain.txt/3", "</end of file/>"});
    WriteBytes(dir / "names.bup.info",
               R"({"format": "Vellumdex mirror records", "version": 1, "mirrors": {"M": {"originalNames": )"
               R"("??????/a.txt|0|Привет/a.txt|?.jpg|0|雪.jpg"}}})");
    window.showMirrorTree("M", "M\\??????\\a.txt");

    struct Node {
        const char* key;
        const char* shown;
        const char* tip;  // nullptr: none
    } const expected[] = {
        {"M", "M", nullptr},
        {"M\\??????", "Привет", "Stored as: ??????"},
        {"M\\??????\\a.txt", "a.txt", nullptr},
        {"M\\?.jpg", "雪.jpg", "Stored as: ?.jpg"},
        {"M\\plain.txt", "plain.txt", nullptr},
    };
    EXPECT_EQ(nodes().size(), std::size(expected));
    for (const Node& node : expected) {
        const QModelIndex index = model()->find(node.key);
        ASSERT_TRUE(index.isValid()) << node.key;
        EXPECT_EQ(index.data().toString(), QString::fromUtf8(node.shown)) << node.key;
        const QVariant tip = index.data(Qt::ToolTipRole);
        if (node.tip)
            EXPECT_EQ(tip.toString(), QString::fromUtf8(node.tip)) << node.key;
        else
            EXPECT_FALSE(tip.isValid()) << node.key << ": " << tip.toString().toStdString();
    }
    // The key selects the file below the folder shown by its original.
    const QModelIndex selected = tree()->currentIndex();
    EXPECT_EQ(selected.data().toString(), QStringLiteral("a.txt"));
    EXPECT_EQ(selected.parent().data().toString(), QStringLiteral("Привет"));
    EXPECT_TRUE(tree()->isExpanded(selected.parent()));
    EXPECT_TRUE(status().startsWith(QStringLiteral("Status: tree built in "))) << status().toStdString();
    EXPECT_TRUE(doubles.messages.shown.empty());
}

// Originals that are malformed, do not record as their stored paths or
// name entries the mirror does not hold are counted on the status line;
// their entries show their stored names, the mirror's other originals stay.
TEST_F(ShowMirrorTreeTest, DamagedOriginalNamesAreCountedOnTheStatusLine)
{
    state.texts.setText(kTextStoredNameTip, "Stored as: %1");
    state.texts.setText(kTextOriginalNamesDamaged, "%1 names damaged");
    // One companion file for every case, so each case is a mirror of its own.
    state.currentCatalogue = WriteLines(dir / "damaged.bup",
                                        {"/vdx11/", "<Misfit>", ":\\?.txt/1", ":\\?.jpg/2", "<Cut>",
                                         ":\\?.txt/1", ":\\?.jpg/2", "<Unmet>", ":\\?.txt/1", ":\\?.jpg/2",
                                         "<Sound>", ":\\?.txt/1", ":\\?.jpg/2", "</end of file/>"});
    WriteBytes(
        dir / "damaged.bup.info",
        R"({"format": "Vellumdex mirror records", "version": 1, "mirrors": {)"
        R"("Misfit": {"originalNames": "?.txt|0|x.txt|?.jpg|0|雪.jpg"},)"
        R"("Cut": {"originalNames": "?.jpg|0|雪.jpg|?.txt|0"},)"
        R"("Unmet": {"originalNames": "?.jpg|0|雪.jpg|?.png|0|😀.png|?.jpg|1|雨.jpg|?.txt|zero|☃.txt"},)"
        R"("Sound": {"originalNames": "?.jpg|0|雪.jpg"}}})");
    struct Case {
        const char* mirror;
        const char* status;  // nullptr: the tree's usual status
    } const cases[] = {
        {"Misfit", "1 names damaged"},
        {"Cut", "1 names damaged"},
        {"Unmet", "3 names damaged"},
        {"Sound", nullptr},
    };
    for (const Case& c : cases) {
        window.showMirrorTree(c.mirror, "");
        if (c.status)
            EXPECT_EQ(status(), QString::fromUtf8(c.status)) << c.mirror;
        else
            EXPECT_TRUE(status().startsWith(QStringLiteral("Status: tree built in ")))
                << c.mirror << ": " << status().toStdString();
        const std::string mirror = c.mirror;
        const QModelIndex stored = model()->find(mirror + "\\?.txt");
        EXPECT_EQ(stored.data().toString(), QStringLiteral("?.txt")) << c.mirror;
        EXPECT_FALSE(stored.data(Qt::ToolTipRole).isValid()) << c.mirror;
        const QModelIndex kept = model()->find(mirror + "\\?.jpg");
        EXPECT_EQ(kept.data().toString(), QStringLiteral("雪.jpg")) << c.mirror;
        EXPECT_EQ(kept.data(Qt::ToolTipRole).toString(), QStringLiteral("Stored as: ?.jpg")) << c.mirror;
    }
    EXPECT_TRUE(doubles.messages.shown.empty());
}

TEST(ShowMirrorTreeCommand, DoubleClickOnAMirrorShowsItsTree)
{
    testing::TempDir dir;
    testing::ScriptedPlatform doubles;
    Application program(doubles.platform());
    MainWindow& window = program.mainWindow();
    window.openCatalogue(DisplayPath(WriteWorkedExample(dir / "disks.bup")));
    auto* list = window.findChild<QListView*>(QStringLiteral("List1"));
    list->setCurrentIndex(list->model()->index(1, 0));

    const QPointF at(5, 5);
    QMouseEvent click(QEvent::MouseButtonDblClick, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &click);

    auto* model =
        qobject_cast<MirrorTreeModel*>(window.findChild<QTreeView*>(QStringLiteral("Tree1"))->model());
    EXPECT_EQ(model->rootIndex().data().toString(), QStringLiteral("Music"));
    EXPECT_EQ(model->rowCount(model->rootIndex()), 1);
}

}  // namespace
}  // namespace vdx
