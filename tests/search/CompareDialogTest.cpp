// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "search/CompareDialog.h"

#include "app/Application.h"
#include "app/MainWindow.h"
#include "browse/MirrorTreeModel.h"
#include "lang/TextIds.h"
#include "platform/NativePath.h"
#include "support/PlatformDoubles.h"
#include "support/TestFiles.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace vdx {
namespace {

using testing::WriteBytes;
using testing::WriteLines;
using Rows = std::vector<std::string>;

// The program on the test doubles with a catalogue of three mirrors open;
// in the sorted list "Backup" is row 0, "Disk" row 1 and "Other" row 2.
class CompareDialogTest : public ::testing::Test {
public:
    CompareDialogTest() : program(doubles.platform())
    {
        AppState& state = program.state();
        state.texts.setText(kTextCompareNeedsCatalogue, "Open a catalogue first.");
        state.texts.setText(kTextCompareNeedsTwo, "Select two mirrors.");
        state.texts.setText(kTextCompareFailed, "Cannot compare.");
        state.texts.setText(kTextCompareMirrors, "< %1, > %2");
        state.texts.setText(kTextCompareCounts, "%1 < %2 > %3 ~");
        catalogue =
            WriteLines(dir / "disks.bup",
                       {"/vdx11/", "<Disk>", ":\\docs\\a.txt/10", ":\\docs\\b.txt/20",
                        ":\\music\\song.mp3/4000", "<Backup>", ":\\docs\\b.txt/21",
                        ":\\archive\\song.mp3/4000", ":\\docs\\a.txt/10", "<Other>", "</end of file/>"});
        main().openCatalogue(DisplayPath(catalogue));
        main().show();
    }

    MainWindow& main() { return program.mainWindow(); }
    CompareDialog* dialog() { return program.window<CompareDialog>(); }
    template<class T = QWidget>
    T* control(const char* name)
    {
        return dialog()->control<T>(name);
    }

    void selectMirrors(const std::vector<int>& rows)
    {
        auto* list = main().findChild<QListView*>(QStringLiteral("List1"));
        list->clearSelection();
        for (int row : rows)
            list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select);
    }
    void chooseCompare() { main().findChild<QAction*>(QStringLiteral("Men20"))->trigger(); }

    Rows listed()
    {
        Rows rows;
        const QAbstractItemModel* model = control<QListView>("List1")->model();
        for (int row = 0; row < model->rowCount(); ++row)
            rows.push_back(model->index(row, 0).data().toString().toStdString());
        return rows;
    }

    void doubleClickRow(int row)
    {
        auto* list = control<QListView>("List1");
        const QPointF at = list->visualRect(list->model()->index(row, 0)).center();
        QMouseEvent event(QEvent::MouseButtonDblClick, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &event);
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
};

TEST_F(CompareDialogTest, ComparesTheTwoSelectedMirrorsByPathOrByName)
{
    selectMirrors({0, 1});
    chooseCompare();
    ASSERT_TRUE(dialog()->isVisible());
    QAbstractItemModelTester tester(control<QListView>("List1")->model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(control<QLabel>("Label1")->text(), QStringLiteral("< Backup, > Disk"));
    EXPECT_EQ(listed(),
              (Rows{"~  \\docs\\b.txt  21 bytes \u2192 20 bytes", "<  \\archive\\song.mp3  3.9 kB",
                    ">  \\music\\song.mp3  3.9 kB"}));
    EXPECT_EQ(control<QLabel>("Label2")->text(), QStringLiteral("1 < 1 > 1 ~"));

    control<QCheckBox>("Check1")->setChecked(true);
    EXPECT_EQ(listed(), (Rows{"<  \\docs\\b.txt  21 bytes", ">  \\docs\\b.txt  20 bytes"}));
    EXPECT_EQ(control<QLabel>("Label2")->text(), QStringLiteral("1 < 1 > 0 ~"));
    EXPECT_TRUE(doubles.messages.shown.empty());

    control<QPushButton>("Command1")->click();
    EXPECT_FALSE(dialog()->isVisible());
}

TEST_F(CompareDialogTest, RefusesUnlessExactlyTwoAreSelected)
{
    for (const std::vector<int>& rows : {std::vector<int>{}, {1}, {0, 1, 2}}) {
        doubles.messages.shown.clear();
        selectMirrors(rows);
        chooseCompare();
        EXPECT_EQ(doubles.messages.shown, std::vector<QString>{QStringLiteral("Select two mirrors.")})
            << rows.size();
        EXPECT_FALSE(dialog()->isVisible()) << rows.size();
    }
}

TEST_F(CompareDialogTest, WithoutACatalogueNothingIsCompared)
{
    main().closeCatalogue();
    chooseCompare();
    EXPECT_EQ(doubles.messages.shown, std::vector<QString>{QStringLiteral("Open a catalogue first.")});
    EXPECT_FALSE(dialog()->isVisible());
}

TEST_F(CompareDialogTest, DoubleClickShowsTheFileInItsMirrorsTree)
{
    selectMirrors({0, 1});
    chooseCompare();
    doubleClickRow(2);  // only in Disk
    EXPECT_EQ(selectedNode(), QStringLiteral("Disk\\music\\song.mp3"));
    doubleClickRow(1);  // only in Backup
    EXPECT_EQ(selectedNode(), QStringLiteral("Backup\\archive\\song.mp3"));
    EXPECT_TRUE(dialog()->isVisible());
    EXPECT_TRUE(doubles.messages.shown.empty());
}

TEST_F(CompareDialogTest, AFailedReadIsReportedWithTheFile)
{
    selectMirrors({0, 1});
    chooseCompare();
    WriteLines(catalogue, {"/vdx11/", "<Disk>", "</end of file/>"});
    control<QCheckBox>("Check1")->setChecked(true);
    ASSERT_EQ(doubles.messages.shown.size(), 1u);
    EXPECT_TRUE(doubles.messages.shown[0].startsWith(QStringLiteral("Cannot compare.")));
    EXPECT_TRUE(doubles.messages.shown[0].contains(DisplayPath(catalogue)));
    EXPECT_TRUE(listed().empty());
}

// Paths that lost characters show the names the file system gave, each
// from its own mirror's records; the tool tip adds the stored form.
TEST_F(CompareDialogTest, OriginalNamesAreShownWithTheStoredFormInTheTip)
{
    program.state().texts.setText(kTextStoredNameTip, "Stored as: %1");
    const auto names =
        WriteLines(dir / "names.bup",
                   {"/vdx11/", "<Disk>", ":\\??????\\a.txt/1", ":\\?.jpg/2", ":\\same.txt/5", "<Backup>",
                    ":\\?.jpg/3", ":\\same.txt/5", ":\\??\\b.txt/6", ":\\c.txt/7", "</end of file/>"});
    WriteBytes(dir / "names.bup.info",
               R"({"format": "Vellumdex mirror records", "version": 1, "mirrors": {)"
               R"("Disk": {"originalNames": "??????/a.txt|0|Привет/a.txt|?.jpg|0|雪.jpg"},)"
               R"("Backup": {"originalNames": "?.jpg|0|雪.jpg|??/b.txt|0|Ёж/b.txt"}}})");
    main().openCatalogue(DisplayPath(names));
    selectMirrors({0, 1});
    chooseCompare();
    ASSERT_EQ(control<QLabel>("Label1")->text(), QStringLiteral("< Backup, > Disk"));

    struct Row {
        const char* line;
        const char* tip;
    } const expected[] = {
        {"~  \\雪.jpg  3 bytes \u2192 2 bytes", "~ :\\?.jpg 3 2\nStored as: :\\?.jpg"},
        {"<  \\Ёж\\b.txt  6 bytes", "< :\\??\\b.txt 6\nStored as: :\\??\\b.txt"},
        {"<  \\c.txt  7 bytes", "< :\\c.txt 7"},
        {">  \\Привет\\a.txt  1 bytes", "> :\\??????\\a.txt 1\nStored as: :\\??????\\a.txt"},
    };
    const QAbstractItemModel* model = control<QListView>("List1")->model();
    ASSERT_EQ(model->rowCount(), int(std::size(expected))) << ::testing::PrintToString(listed());
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        EXPECT_EQ(index.data().toString(), QString::fromUtf8(expected[row].line)) << row;
        EXPECT_EQ(index.data(Qt::ToolTipRole).toString(), QString::fromUtf8(expected[row].tip)) << row;
    }
    doubleClickRow(3);
    EXPECT_EQ(selectedNode(), QStringLiteral("Disk\\??????\\a.txt"));
    EXPECT_TRUE(doubles.messages.shown.empty());
}

}  // namespace
}  // namespace vdx
