#include "browse/MirrorTreeModel.h"

#include <QAbstractItemModelTester>
#include <QIcon>

#include <gtest/gtest.h>

namespace vdx {
namespace {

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
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.rootIndex().isValid());

    model.setTree(WorkedExample());
    ASSERT_EQ(model.rowCount(), 1);
    const QModelIndex root = model.rootIndex();
    EXPECT_EQ(root, model.index(0, 0));
    EXPECT_EQ(root.data().toString(), QStringLiteral("Holiday"));
    EXPECT_EQ(model.rowCount(root), 2);

    const QModelIndex sun = model.find("Holiday\\img\\beach\\sun.jpg");
    ASSERT_TRUE(sun.isValid());
    EXPECT_EQ(sun.data().toString(), QStringLiteral("sun.jpg"));
    EXPECT_EQ(sun.data(MirrorTreeModel::KeyRole).toString(), QStringLiteral("Holiday\\img\\beach\\sun.jpg"));
    EXPECT_EQ(sun.data(MirrorTreeModel::PictureRole).toInt(), 3);
    EXPECT_EQ(sun.parent().data().toString(), QStringLiteral("beach"));
    EXPECT_EQ(sun.parent().data(MirrorTreeModel::PictureRole).toInt(), 2);
    EXPECT_EQ(root.data(MirrorTreeModel::PictureRole).toInt(), 1);
    EXPECT_FALSE(qvariant_cast<QIcon>(sun.data(Qt::DecorationRole)).isNull());
    EXPECT_EQ(model.index(1, 0, root).data().toString(), QStringLiteral("notes.txt"));
    EXPECT_FALSE(model.find("Holiday\\img\\nothing").isValid());

    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.find("Holiday").isValid());
}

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
