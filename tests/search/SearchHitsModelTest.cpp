// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "search/SearchHitsModel.h"

#include "lang/TextIds.h"

#include <QAbstractItemModelTester>
#include <QLocale>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace vdx {
namespace {

// Checks a list model of search hits through its public Qt interface: cell text, tool tips,
// sorting, and the conversion of rows back to stored hits and to lines of text. The fixture fills
// the model with four hits, and each test starts from a fresh copy in append order. Hits go into
// the model's own store first, and showAdded() follows to present them as rows. Stored text is
// Latin-1 bytes while the expected strings here are UTF-8, so comparisons convert between the two.
// Expected sizes are formatted with the default locale, so they don't depend on the machine's
// language.
QString Units(int64_t bytes)
{
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

class SearchHitsModelTest : public ::testing::Test {
protected:
    // The members are initialised before this body runs, so the tester is already watching when
    // the rows are added.
    SearchHitsModelTest()
    {
        texts.setText(kTextColumnHit, "File");
        texts.setText(kTextColumnSize, "Size");
        texts.setText(kTextColumnMirror, "Mirror");
        texts.setText(kTextSizeInBytes, "%1 bytes");
        model.setTexts(&texts);
        // A mirror name holding ":\" and a name of the code page's own letters.
        for (const auto& [mirror, path, bytes] :
             std::vector<std::tuple<const char*, const char*, int64_t>>{{"CD2", ":\\b.txt", 2048},
                                                                        {"A:\\B", ":\\x", 7},
                                                                        {"CD1", ":\\\xE5.mp3", 2048},
                                                                        {"CD1", ":\\0", 0}})
            model.hits().append(mirror, path, bytes);
        model.showAdded();
    }

    // The hit column, row by row.
    std::vector<std::string> rows()
    {
        // Calling toStdString() gives UTF-8, so a stored byte E5 comes out as the two bytes of "å"
        // and matches the literals in this file.
        std::vector<std::string> out;
        for (int row = 0; row < model.rowCount(); ++row)
            out.push_back(model.index(row, SearchHitsModel::HitColumn).data().toString().toStdString());
        return out;
    }

    // Declared before the model, which holds a pointer to it, so that the table is destroyed last.
    TextTable texts;
    SearchHitsModel model;
    // Checks the model's consistency whenever it signals a change, including during sorts. Fatal
    // mode aborts the whole run instead of failing one test.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(SearchHitsModelTest, ShowsTheHitItsSizeAndItsMirror)
{
    ASSERT_EQ(model.columnCount(), 3);
    for (const auto& [column, header] : {std::pair{0, "File"}, std::pair{1, "Size"}, std::pair{2, "Mirror"}})
        EXPECT_EQ(model.headerData(column, Qt::Horizontal).toString(), QLatin1String(header));
    const QModelIndex size = model.index(0, SearchHitsModel::SizeColumn);
    EXPECT_EQ(size.data().toString(), Units(2048));
    // The tip carries the exact count with the locale's digit grouping, whereas the cell shows a
    // rounded size.
    EXPECT_EQ(size.data(Qt::ToolTipRole).toString(), QLocale().toString(2048) + " bytes");
    // The hit is mirror plus path, "A:\B" and ":\x". Splitting the joined text at its first ":\"
    // would give the wrong mirror, "A".
    EXPECT_EQ(model.index(1, SearchHitsModel::HitColumn).data().toString(), QStringLiteral("A:\\B:\\x"));
    EXPECT_EQ(model.index(1, SearchHitsModel::MirrorColumn).data().toString(), QStringLiteral("A:\\B"));
    EXPECT_EQ(model.index(2, SearchHitsModel::HitColumn).data().toString(), QStringLiteral("CD1:\\å.mp3"));
    // The fourth hit has zero bytes, so three terms make up the total of 4103.
    EXPECT_EQ(model.hits().totalBytes(), 2048 + 7 + 2048);
    EXPECT_EQ(model.hits().path(1), ":\\x");
}

// Ties keep the catalogue's order; column -1 returns to it; a persistent
// index follows its hit; rows then map to the hits they show.
TEST_F(SearchHitsModelTest, SortsByEachColumn)
{
    // Row 1 is the 7-byte hit, whose position changes as the cases below run.
    const QPersistentModelIndex x = model.index(1, SearchHitsModel::SizeColumn);
    struct Case {
        int column;
        Qt::SortOrder order;
        std::vector<std::string> rows;
    } const cases[] = {
        {SearchHitsModel::SizeColumn,
         Qt::DescendingOrder,
         {"CD2:\\b.txt", "CD1:\\å.mp3", "A:\\B:\\x", "CD1:\\0"}},
        {SearchHitsModel::SizeColumn,
         Qt::AscendingOrder,
         {"CD1:\\0", "A:\\B:\\x", "CD2:\\b.txt", "CD1:\\å.mp3"}},
        {SearchHitsModel::MirrorColumn,
         Qt::AscendingOrder,
         {"A:\\B:\\x", "CD1:\\å.mp3", "CD1:\\0", "CD2:\\b.txt"}},
        {SearchHitsModel::HitColumn,
         Qt::DescendingOrder,
         {"CD2:\\b.txt", "CD1:\\å.mp3", "CD1:\\0", "A:\\B:\\x"}},
        {-1, Qt::AscendingOrder, {"CD2:\\b.txt", "A:\\B:\\x", "CD1:\\å.mp3", "CD1:\\0"}},
    };
    // The cases run in sequence on one model, so the order left by one is the input of the next.
    // Before the mirror sort "CD1:\0" stands above "CD1:\å.mp3", yet the result has them the other
    // way round: ties go back to append order, not to the previous display order.
    for (const Case& c : cases) {
        model.sort(c.column, c.order);
        EXPECT_EQ(rows(), c.rows) << c.column;
        EXPECT_EQ(model.index(x.row(), SearchHitsModel::HitColumn).data().toString(),
                  QStringLiteral("A:\\B:\\x"));
        EXPECT_EQ(x.column(), SearchHitsModel::SizeColumn);
        // Here the expected UTF-8 is turned into Latin-1, because hitAt() returns the stored
        // bytes.
        for (int row = 0; row < model.rowCount(); ++row)
            EXPECT_EQ(model.hitAt(row), QString::fromStdString(c.rows[size_t(row)]).toLatin1().toStdString());
    }
}

// A hit whose path lost characters shows the path the file system gave,
// with the catalogue's form in the tool tip; sorting keeps each original
// with its hit.
TEST_F(SearchHitsModelTest, AHitWithAnOriginalShowsItWithTheStoredFormInTheTip)
{
    texts.setText(kTextStoredNameTip, "Stored as: %1");
    const std::string privet = "Привет/a.txt";
    const std::string snow = "雪.jpg";
    // The original is given with "/" and no leading ":\", but is shown as ":\Привет\a.txt". Its
    // six Cyrillic letters are the six question marks of the stored path.
    model.hits().append("CD3", ":\\??????\\a.txt", 1, &privet);
    model.hits().append("CD3", ":\\?.jpg", 3, &snow);
    model.showAdded();

    const std::map<std::string, std::string> tips = {
        {"CD3:\\Привет\\a.txt", "Stored as: CD3:\\??????\\a.txt"},
        {"CD3:\\雪.jpg", "Stored as: CD3:\\?.jpg"},
    };
    for (const int column : {-1, int(SearchHitsModel::SizeColumn)}) {
        model.sort(column, Qt::AscendingOrder);
        // Without this count, a hit shown in its stored form and with no tip would pass unnoticed
        // through the else branch.
        size_t withTips = 0;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex hit = model.index(row, SearchHitsModel::HitColumn);
            const std::string shown = hit.data().toString().toStdString();
            const QVariant tip = hit.data(Qt::ToolTipRole);
            if (const auto known = tips.find(shown); known != tips.end()) {
                ++withTips;
                EXPECT_EQ(tip.toString().toStdString(), known->second) << column;
            } else {
                EXPECT_FALSE(tip.isValid()) << shown << ": " << tip.toString().toStdString();
            }
        }
        EXPECT_EQ(withTips, tips.size()) << column;
    }
    // The row still gives the hit as the catalogue holds it; a copy gives
    // the path as shown.
    EXPECT_EQ(model.hitAt(1), "CD3:\\??????\\a.txt");
    EXPECT_EQ(model.linesOf({1}), QStringLiteral("CD3\t:\\Привет\\a.txt\t1\n"));
}

// Lines "mirror<TAB>path<TAB>bytes" in the order of the rows, each once.
TEST_F(SearchHitsModelTest, SelectedRowsBecomeLinesOfText)
{
    model.sort(SearchHitsModel::SizeColumn, Qt::AscendingOrder);
    // Sorted by size, row 1 holds 7 bytes and row 3 is the later of the two 2048-byte hits. The
    // repeated 3 yields one line, and 9 is skipped because there are only four rows.
    EXPECT_EQ(model.linesOf({3, 1, 3, 9}), QStringLiteral("A:\\B\t:\\x\t7\nCD1\t:\\å.mp3\t2048\n"));
    EXPECT_EQ(model.linesOf({}), QString());
}

}  // namespace
}  // namespace vdx
