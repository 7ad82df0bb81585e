// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "search/DuplicatesDialog.h"

#include "app/Application.h"
#include "app/MainWindow.h"
#include "browse/MirrorTreeModel.h"
#include "lang/TextIds.h"
#include "platform/NativePath.h"
#include "support/PlatformDoubles.h"
#include "support/TestFiles.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace vdx {
namespace {

using testing::WriteBytes;
using testing::WriteLines;
using Listed = std::vector<std::string>;

class DuplicatesDialogTest : public ::testing::Test {
public:
    DuplicatesDialogTest() : program(doubles.platform())
    {
        AppState& state = program.state();
        state.texts.setText(kTextStatusStart, "Status: ");
        state.texts.setText(kTextStatusTreeShown, "tree built in ");
        state.texts.setText(kTextCatalogueUnreadable, "The catalogue cannot be read.");
        state.texts.setText(kTextDupesNotASize, "Not a size.");
        state.texts.setText(kTextDupesSummary, "%1 groups, %2");
        state.texts.setText(kTextDupesColumnName, "Name");
        catalogue = WriteLines(dir / "disks.bup",
                               {"/vdx11/", "<CD1>", ":\\music\\\xC5SA.MP3/2000000", ":\\x\\a.txt/5",
                                ":\\y\\A.TXT/5", "<CD2>", ":\\back\\\xE5sa.mp3/2000000", ":\\z\\other.bin/7",
                                "<CD3>", ":\\other.bin/7", "</end of file/>"});
        main().openCatalogue(DisplayPath(catalogue));
        main().show();
        main().findChild<QAction*>(QStringLiteral("Men19"))->trigger();
        dialog = program.window<DuplicatesDialog>();
    }

    MainWindow& main() { return program.mainWindow(); }
    template<class T = QWidget>
    T* control(const char* name)
    {
        return dialog->control<T>(name);
    }

    // Sets the boxes, presses Find and returns the list: a group as
    // "NAME|SIZE|COUNT", its entries indented.
    Listed find(const char* minimum, bool across = false)
    {
        control<QLineEdit>("Text1")->setText(QString::fromUtf8(minimum));
        control<QCheckBox>("Check1")->setChecked(across);
        control<QPushButton>("Command1")->click();
        Listed listed;
        QTreeWidget* groups = dialog->groups();
        for (int i = 0; i < groups->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* group = groups->topLevelItem(i);
            QString bytes;  // the tool tip's exact size, without group separators
            for (QChar ch : group->toolTip(1))
                if (ch.isDigit())
                    bytes += ch;
            listed.push_back((group->text(0) + '|' + bytes + '|' + group->text(2)).toStdString());
            for (int j = 0; j < group->childCount(); ++j)
                listed.push_back("  " + group->child(j)->text(0).toStdString());
        }
        return listed;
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
    DuplicatesDialog* dialog = nullptr;
};

TEST_F(DuplicatesDialogTest, TheToolsMenuShowsTheWindow)
{
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    // The columns have their titles before anything was looked for.
    EXPECT_EQ(dialog->groups()->headerItem()->text(0), QStringLiteral("Name"));
}

TEST_F(DuplicatesDialogTest, ListsGroupsByThresholdAndSpread)
{
    const Listed all = {"ÅSA.MP3|2000000|2", "  CD1:\\music\\ÅSA.MP3", "  CD2:\\back\\åsa.mp3",
                        "other.bin|7|2",     "  CD2:\\z\\other.bin",   "  CD3:\\other.bin",
                        "a.txt|5|2",         "  CD1:\\x\\a.txt",       "  CD1:\\y\\A.TXT"};
    EXPECT_EQ(find("0"), all);
    EXPECT_EQ(control<QLabel>("Label3")->text().left(9), QStringLiteral("3 groups,"));
    EXPECT_EQ(find("0", true), Listed(all.begin(), all.begin() + 6));
    EXPECT_EQ(find("6"), Listed(all.begin(), all.begin() + 6));
    EXPECT_EQ(find("1M"), Listed(all.begin(), all.begin() + 3));
    EXPECT_EQ(find("2M"), Listed{});
    EXPECT_TRUE(doubles.messages.shown.empty());
    EXPECT_EQ(program.state().catalogueReaders, 0);
}

TEST_F(DuplicatesDialogTest, ReadsOnlyTheSelectedMirrorsWhenAsked)
{
    auto* list = main().findChild<QListView*>(QStringLiteral("List1"));
    list->clearSelection();
    for (int row : {1, 2})
        list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select);
    control<QRadioButton>("Option2")->setChecked(true);
    EXPECT_EQ(find("0"), (Listed{"other.bin|7|2", "  CD2:\\z\\other.bin", "  CD3:\\other.bin"}));
}

TEST_F(DuplicatesDialogTest, ASizeThatIsNoneIsRefused)
{
    const Listed before = find("0");
    EXPECT_EQ(find("lots"), before);  // nothing is read: the earlier list stays
    ASSERT_EQ(doubles.messages.shown.size(), 1u);
    EXPECT_EQ(doubles.messages.shown[0], QStringLiteral("Not a size."));
}

TEST_F(DuplicatesDialogTest, DoubleClickOnAnEntryShowsItInItsTree)
{
    find("0");
    QTreeWidget* groups = dialog->groups();
    Q_EMIT groups->itemDoubleClicked(groups->topLevelItem(0), 0);  // a group: nothing to show
    EXPECT_TRUE(selectedNode().isEmpty());
    Q_EMIT groups->itemDoubleClicked(groups->topLevelItem(0)->child(1), 0);
    EXPECT_EQ(selectedNode(), QStringLiteral("CD2\\back\\åsa.mp3"));
    EXPECT_TRUE(doubles.messages.shown.empty());
}

// Entries whose paths lost characters show the names the file system gave,
// with the catalogue's form in the tool tip; other entries have no tip.
TEST_F(DuplicatesDialogTest, EntriesWithOriginalNamesShowThemWithTheStoredFormInTheTip)
{
    program.state().texts.setText(kTextStoredNameTip, "Stored as: %1");
    const auto names = WriteLines(dir / "names.bup",
                                  {"/vdx11/", "<CD1>", ":\\??????\\a.txt/5", ":\\x\\a.txt/5", ":\\?.jpg/9",
                                   "<CD2>", ":\\?.jpg/9", "</end of file/>"});
    WriteBytes(dir / "names.bup.info",
               R"({"format": "Vellumdex mirror records", "version": 1, "mirrors": {)"
               R"("CD1": {"originalNames": "??????/a.txt|0|Привет/a.txt|?.jpg|0|雪.jpg"},)"
               R"("CD2": {"originalNames": "?.jpg|0|雪.jpg"}}})");
    main().openCatalogue(DisplayPath(names));
    find("0");

    struct Entry {
        const char* shown;
        const char* tip;  // nullptr: none
        const char* node;  // the tree's key, as stored
    } const expected[] = {
        {"CD1:\\雪.jpg", "Stored as: CD1:\\?.jpg", "CD1\\?.jpg"},
        {"CD2:\\雪.jpg", "Stored as: CD2:\\?.jpg", "CD2\\?.jpg"},
        {"CD1:\\Привет\\a.txt", "Stored as: CD1:\\??????\\a.txt", "CD1\\??????\\a.txt"},
        {"CD1:\\x\\a.txt", nullptr, "CD1\\x\\a.txt"},
    };
    std::vector<QTreeWidgetItem*> entries;
    QTreeWidget* groups = dialog->groups();
    for (int i = 0; i < groups->topLevelItemCount(); ++i)
        for (int j = 0; j < groups->topLevelItem(i)->childCount(); ++j)
            entries.push_back(groups->topLevelItem(i)->child(j));
    ASSERT_EQ(entries.size(), std::size(expected));
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i]->text(0), QString::fromUtf8(expected[i].shown)) << i;
        EXPECT_EQ(entries[i]->toolTip(0), expected[i].tip ? QString::fromUtf8(expected[i].tip) : QString())
            << i;
        Q_EMIT groups->itemDoubleClicked(entries[i], 0);
        EXPECT_EQ(selectedNode(), QString::fromUtf8(expected[i].node)) << i;
    }
    EXPECT_TRUE(doubles.messages.shown.empty());
}

}  // namespace
}  // namespace vdx
