// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "browse/MirrorTreeModel.h"

#include "lang/TextIds.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QIcon>
#include <QLocale>

#include <gtest/gtest.h>

namespace vdx {
namespace {

// Checks what a view reads from the tree model: rows, roles, sizes, times, sort order and decoded
// names. A test fills a MirrorTree, hands it over with setTree, then finds nodes by key, which is
// the path from the mirror's name down. Where a model tester is attached, it comes before the
// first tree, so that it sees every reset and sort.
MirrorTree WorkedExample()
{
    MirrorTree tree("Holiday");
    for (const char* path : {":\\img\\beach\\sun.jpg", ":\\img\\index.htm", ":\\notes.txt"})
        tree.addEntryPath(path);
    return tree;
}

TEST(MirrorTreeModel, ShowsTheTreeFromItsArrays)
{
    MirrorTreeModel model;
    // Fatal ends the run at the first broken model rule, at the call that broke it.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.rootIndex().isValid());

    model.setTree(WorkedExample());
    ASSERT_EQ(model.rowCount(), 1);
    const QModelIndex root = model.rootIndex();
    EXPECT_EQ(root, model.index(0, 0));
    EXPECT_EQ(root.data().toString(), QStringLiteral("Holiday"));
    // Three files were added, but only img and notes.txt lie directly below the mirror; the
    // folders come from the paths themselves.
    EXPECT_EQ(model.rowCount(root), 2);

    const QModelIndex sun = model.find("Holiday\\img\\beach\\sun.jpg");
    ASSERT_TRUE(sun.isValid());
    EXPECT_EQ(sun.data().toString(), QStringLiteral("sun.jpg"));
    // The key role gives back the same text that find takes.
    EXPECT_EQ(sun.data(MirrorTreeModel::KeyRole).toString(), QStringLiteral("Holiday\\img\\beach\\sun.jpg"));
    // The picture number tells the kinds of node apart: 1 for the mirror, 2 for a folder, 3 for a
    // file.
    EXPECT_EQ(sun.data(MirrorTreeModel::PictureRole).toInt(), 3);
    EXPECT_EQ(sun.parent().data().toString(), QStringLiteral("beach"));
    EXPECT_EQ(sun.parent().data(MirrorTreeModel::PictureRole).toInt(), 2);
    EXPECT_EQ(root.data(MirrorTreeModel::PictureRole).toInt(), 1);
    EXPECT_FALSE(qvariant_cast<QIcon>(sun.data(Qt::DecorationRole)).isNull());
    EXPECT_EQ(model.index(1, 0, root).data().toString(), QStringLiteral("notes.txt"));
    EXPECT_FALSE(model.find("Holiday\\img\\nothing").isValid());

    // Clearing takes away the mirror's own row too, so even its key is no longer found.
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.find("Holiday").isValid());
}

// Builds the expected text with the default locale, so the test does not depend on the machine's
// language. Units step by 1024: 48213 bytes come to 47.1 kB in an English locale.
QString Units(int64_t bytes)
{
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

// The size column shows units with the exact bytes in the tool tip; the
// files column is empty for files.
TEST(MirrorTreeModel, ShowsSizesAndFileCounts)
{
    // The model is given a pointer to this table, so the table is declared first and outlives it.
    TextTable texts;
    texts.setText(kTextColumnName, "Name");
    texts.setText(kTextColumnSize, "Size");
    texts.setText(kTextColumnFiles, "Files");
    texts.setText(kTextColumnModified, "Modified");
    texts.setText(kTextSizeInBytes, "%1 bytes");
    MirrorTreeModel model;
    model.setTexts(&texts);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    MirrorTree tree("Holiday");
    for (const auto& [path, size] : std::vector<std::pair<const char*, int64_t>>{
             {":\\img\\beach\\sun.jpg", 48213}, {":\\img\\index.htm", 1380}, {":\\notes.txt", 3}})
        tree.addEntryPath(path, size);
    model.setTree(std::move(tree));

    ASSERT_EQ(model.columnCount(), 4);
    for (const auto& [column, header] :
         {std::pair{0, "Name"}, std::pair{1, "Size"}, std::pair{2, "Files"}, std::pair{3, "Modified"}})
        EXPECT_EQ(model.headerData(column, Qt::Horizontal).toString(), QLatin1String(header));
    // Folders carry the sums of the files below them: img has 48213 + 1380 = 49593, and the mirror
    // adds the 3 bytes of notes.txt to reach 49596.
    struct Row {
        const char* key;
        int64_t bytes;
        QString files;
    } const rows[] = {
        {"Holiday", 49596, QStringLiteral("3")},
        {"Holiday\\img", 49593, QStringLiteral("2")},
        {"Holiday\\img\\beach\\sun.jpg", 48213, QString()},
        {"Holiday\\notes.txt", 3, QString()},
    };
    for (const Row& row : rows) {
        const QModelIndex name = model.find(row.key);
        ASSERT_TRUE(name.isValid()) << row.key;
        const QModelIndex size = name.siblingAtColumn(MirrorTreeModel::SizeColumn);
        EXPECT_EQ(size.data().toString(), Units(row.bytes)) << row.key;
        // The tool tip fills the %1 of the text table with the exact number, its digits grouped as
        // the locale does.
        EXPECT_EQ(size.data(Qt::ToolTipRole).toString(), QLocale().toString(qlonglong(row.bytes)) + " bytes");
        EXPECT_EQ(name.siblingAtColumn(MirrorTreeModel::FilesColumn).data().toString(), row.files) << row.key;
        EXPECT_EQ(size.parent(), name.parent());
        // Only cells of the first column have children, though the size cell shares its parent
        // with the name.
        EXPECT_EQ(model.rowCount(size), 0);
    }
}

// Sorting orders siblings and keeps the persistent indexes on their nodes;
// a tree shown later comes in the order chosen.
TEST(MirrorTreeModel, SortsSiblingsBySize)
{
    MirrorTreeModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Makes a fresh tree for each call, as the test shows the same one twice. A folder sorts by
    // its sum, so a counts as 5 and b as 50.
    auto makeTree = [] {
        MirrorTree tree("M");
        for (const auto& [path, size] : std::vector<std::pair<const char*, int64_t>>{
                 {":\\a\\x", 5}, {":\\b\\y", 50}, {":\\c.txt", 20}, {":\\d.txt", 500}})
            tree.addEntryPath(path, size);
        return tree;
    };
    model.setTree(makeTree());
    const QModelIndex root = model.rootIndex();
    auto rows = [&] {
        QStringList names;
        for (int row = 0; row < model.rowCount(root); ++row)
            names.append(model.index(row, 0, root).data().toString());
        return names.join(QLatin1Char(' '));
    };
    EXPECT_EQ(rows(), QStringLiteral("a b c.txt d.txt"));
    const QPersistentModelIndex c = model.find("M\\c.txt");
    model.sort(MirrorTreeModel::SizeColumn, Qt::DescendingOrder);
    // 500, 50, 20, 5: folders and files are ranked together, with no group of folders first.
    EXPECT_EQ(rows(), QStringLiteral("d.txt b c.txt a"));
    EXPECT_EQ(c.row(), 2);
    EXPECT_EQ(c.data().toString(), QStringLiteral("c.txt"));
    model.sort(MirrorTreeModel::SizeColumn, Qt::AscendingOrder);
    EXPECT_EQ(rows(), QStringLiteral("a c.txt b d.txt"));
    model.setTree(makeTree());
    // The new tree was never sorted by a call of its own; the model applied the size order it
    // still holds.
    EXPECT_EQ(rows(), QStringLiteral("a c.txt b d.txt"));
    model.sort(MirrorTreeModel::NameColumn, Qt::AscendingOrder);
    EXPECT_EQ(rows(), QStringLiteral("a b c.txt d.txt"));
}

// Turns nanoseconds since 1970 into the milliseconds QDateTime takes, then into local time, so the
// expected text follows the time zone of the machine.
QString LocalText(int64_t nanoseconds, QLocale::FormatType form)
{
    return QLocale().toString(QDateTime::fromMSecsSinceEpoch(nanoseconds / 1000000, Qt::LocalTime), form);
}

// The modified column: a file's time, a folder's and the mirror's newest
// below it, in local time; empty where the tree has none. It sorts siblings
// newest first on the first click, folders and files mixed.
TEST(MirrorTreeModel, ShowsAndSortsByTheModificationTime)
{
    // Times are in nanoseconds. The cast comes before the multiplication because the product does
    // not fit in 32 bits.
    constexpr int64_t kDay = int64_t(86400) * 1000000000;
    constexpr int64_t kStart = int64_t(1797412228) * 1000000000;  // 2026-12-16T09:10:28Z
    MirrorTreeModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    MirrorTree tree("M");
    // This tree is told to keep times; the one from WorkedExample is not, and serves as the case
    // without them at the end.
    tree.keepTimes();
    const std::pair<const char*, int64_t> files[] = {
        {":\\a\\old.txt", kStart},
        {":\\a\\new.txt", kStart + 3 * kDay},
        {":\\b.txt", kStart + kDay},
        {":\\c.txt", kNoTime},
    };
    for (const auto& [path, time] : files)
        tree.setModified(tree.addEntryPath(path), time);
    model.setTree(std::move(tree));

    // The mirror and the folder a both show the time of new.txt, three days after the start, since
    // it is the newest below them.
    const std::pair<const char*, int64_t> shown[] = {
        {"M", kStart + 3 * kDay},
        {"M\\a", kStart + 3 * kDay},
        {"M\\a\\old.txt", kStart},
        {"M\\b.txt", kStart + kDay},
    };
    for (const auto& [key, time] : shown) {
        const QModelIndex modified = model.find(key).siblingAtColumn(MirrorTreeModel::ModifiedColumn);
        EXPECT_EQ(modified.data().toString(), LocalText(time, QLocale::ShortFormat)) << key;
        EXPECT_EQ(modified.data(Qt::ToolTipRole).toString(), LocalText(time, QLocale::LongFormat)) << key;
    }
    // A missing time gives no value at all, rather than a date at the start of 1970.
    EXPECT_FALSE(model.find("M\\c.txt").siblingAtColumn(MirrorTreeModel::ModifiedColumn).data().isValid());
    EXPECT_EQ(model.headerData(MirrorTreeModel::ModifiedColumn, Qt::Horizontal, Qt::InitialSortOrderRole),
              QVariant(Qt::DescendingOrder));

    const QModelIndex root = model.rootIndex();
    const auto rows = [&] {
        QStringList names;
        for (int row = 0; row < model.rowCount(root); ++row)
            names.append(model.index(row, 0, root).data().toString());
        return names.join(QLatin1Char(' '));
    };
    model.sort(MirrorTreeModel::ModifiedColumn, Qt::DescendingOrder);
    // The folder a leads with its newest file, at day 3, before b.txt at day 1. The file without a
    // time comes last.
    EXPECT_EQ(rows(), QStringLiteral("a b.txt c.txt"));
    model.sort(MirrorTreeModel::ModifiedColumn, Qt::AscendingOrder);
    // A missing time ranks below every real one, so ascending order puts it first.
    EXPECT_EQ(rows(), QStringLiteral("c.txt b.txt a"));
    // Sorting reaches into folders as well: inside a, old.txt now stands before new.txt.
    const QModelIndex folder = model.find("M\\a");
    EXPECT_EQ(model.index(0, 0, folder).data().toString(), QStringLiteral("old.txt"));

    // A mirror without times shows none, and sorts by name.
    model.setTree(WorkedExample());
    for (const char* key : {"Holiday", "Holiday\\img", "Holiday\\notes.txt"})
        EXPECT_FALSE(model.find(key).siblingAtColumn(MirrorTreeModel::ModifiedColumn).data().isValid())
            << key;
    // The model is still set to sort by time. With no times to compare, the names decide, and img
    // comes before notes.txt.
    EXPECT_EQ(model.index(0, 0, model.rootIndex()).data().toString(), QStringLiteral("img"));
}

// Names are stored as code-page bytes and decoded for display. The byte \x80 is the telling one:
// it is the euro sign in the Windows code page, but a control character in Latin-1.
TEST(MirrorTreeModel, DecodesTheCodePage)
{
    MirrorTreeModel model;
    MirrorTree tree("CD\xE5");
    tree.addEntryPath(":\\\x80.txt");
    model.setTree(std::move(tree));
    EXPECT_EQ(model.rootIndex().data().toString(), QStringLiteral("CDå"));
    EXPECT_EQ(model.index(0, 0, model.rootIndex()).data().toString(), QStringLiteral("€.txt"));
}

}  // namespace
}  // namespace vdx
