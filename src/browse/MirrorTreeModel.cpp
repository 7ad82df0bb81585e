// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "browse/MirrorTreeModel.h"

#include "browse/EntryOnDisk.h"
#include "lang/MessageText.h"
#include "lang/TextIds.h"
#include "text/ByteSize.h"
#include "text/CodePage.h"

#include <QApplication>
#include <QDateTime>
#include <QLocale>
#include <QStyle>

namespace vdx {

namespace {

// The desktop theme's pictures where it has them, the style's otherwise.
QIcon Picture(const char* themeName, QStyle::StandardPixmap fallback)
{
    return QIcon::fromTheme(QLatin1String(themeName), QApplication::style()->standardIcon(fallback));
}

}  // namespace

// The order of these three icons is fixed by data(), which takes the tree's picture value minus
// one as the position here. The fallback icons come from the application's style, so a
// QApplication has to exist before a model is made.
MirrorTreeModel::MirrorTreeModel(QObject* parent)
    : QAbstractItemModel(parent), m_pictures{Picture("drive-harddisk", QStyle::SP_DriveHDIcon),
                                             Picture("folder", QStyle::SP_DirIcon),
                                             Picture("text-x-generic", QStyle::SP_FileIcon)}
{
}

void MirrorTreeModel::setTree(MirrorTree tree)
{
    beginResetModel();
    m_tree = std::move(tree);
    // The order last asked for is applied inside the reset, so views first see the new tree
    // already sorted. sort() may have recorded that order while there was no tree.
    m_tree->setChildOrder(m_order, m_descending);
    endResetModel();
}

void MirrorTreeModel::clear()
{
    // The chosen sort order outlives the tree and is used again by the next setTree().
    beginResetModel();
    m_tree.reset();
    endResetModel();
}

QModelIndex MirrorTreeModel::indexOf(MirrorTree::NodeId node, int column) const
{
    // Turning kNone into an invalid index here lets find(), index() and parent() pass on the
    // tree's answer without testing it themselves.
    if (!m_tree || node == MirrorTree::kNone)
        return QModelIndex();
    // The node number travels as the internal id, which nodeOf() reads back. The row is asked of
    // the tree under its present child order, so an index made before a sort can carry an outdated
    // row.
    return createIndex(int(m_tree->row(node)), column, quintptr(node));
}

QModelIndex MirrorTreeModel::rootIndex() const
{
    return indexOf(MirrorTree::kRoot);
}

QModelIndex MirrorTreeModel::find(std::string_view key, std::string_view original) const
{
    return m_tree ? indexOf(m_tree->find(key, original)) : QModelIndex();
}

QModelIndex MirrorTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    // Only indexes in the first column have children, the same rule that rowCount() keeps.
    if (!m_tree || row < 0 || column < 0 || column >= ColumnCount || parent.column() > 0)
        return QModelIndex();
    // The invalid parent stands for the level above the tree, whose single row is the mirror's
    // root. Hence rowCount() answers 1 there.
    if (!parent.isValid())
        return row == 0 ? indexOf(MirrorTree::kRoot, column) : QModelIndex();
    return indexOf(m_tree->child(nodeOf(parent), size_t(row)), column);
}

QModelIndex MirrorTreeModel::parent(const QModelIndex& child) const
{
    if (!m_tree || !child.isValid())
        return QModelIndex();
    // The parent is given in the name column whatever the child's column, since index() accepts no
    // other column as a parent.
    return indexOf(m_tree->parent(nodeOf(child)));
}

int MirrorTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!m_tree)
        return 0;
    if (!parent.isValid())
        return 1;
    return parent.column() == 0 ? int(m_tree->childCount(nodeOf(parent))) : 0;
}

int MirrorTreeModel::columnCount(const QModelIndex&) const
{
    return ColumnCount;
}

bool MirrorTreeModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

std::string MirrorTreeModel::pathInMirror(const QModelIndex& index) const
{
    // checkIndex() turns away invalid indexes and those of another model, whose internal ids would
    // be meaningless as node numbers.
    if (!m_tree || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    return PathInMirror(*m_tree, nodeOf(index));
}

QVariant MirrorTreeModel::data(const QModelIndex& index, int role) const
{
    if (!m_tree || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return QVariant();
    const MirrorTree::NodeId node = nodeOf(index);
    if (index.column() == ModifiedColumn)
        return modifiedData(node, role);
    if (index.column() != NameColumn)
        return sizeData(node, index.column(), role);
    switch (role) {
    case Qt::DisplayRole:
        // An original name is UTF-8 and is preferred for display. The catalogue's own text is in
        // code-page bytes and needs decoding.
        if (const std::string* original = m_tree->originalName(node))
            return QString::fromStdString(*original);
        return DecodeCp1252(m_tree->text(node));
    case Qt::ToolTipRole:
        // The catalogue's own form of a name it could not hold.
        if (m_tree->originalName(node) && m_texts)
            return TextWithArgument(*m_texts, kTextStoredNameTip, DecodeCp1252(m_tree->text(node)));
        return QVariant();
    case Qt::DecorationRole:
        // Picture values count from 1: value 1 takes the drive icon at position 0, value 3 the
        // file icon at position 2. A value of 0 would wrap around and index outside the array.
        return m_pictures[size_t(m_tree->picture(node)) - 1];
    case KeyRole:
        // This is the decoded key, whereas find() expects the code-page bytes.
        return DecodeCp1252(m_tree->key(node));
    case PictureRole:
        return int(m_tree->picture(node));
    default:
        return QVariant();
    }
}

QVariant MirrorTreeModel::sizeData(MirrorTree::NodeId node, int column, int role) const
{
    const bool isFile = m_tree->picture(node) == MirrorTree::Picture::File;
    // For a file the count column stays empty in every role, alignment included.
    if (column == FilesColumn && isFile)
        return QVariant();
    const QLocale locale;
    switch (role) {
    case Qt::DisplayRole:
        if (column == FilesColumn)
            return locale.toString(qulonglong(m_tree->fileCount(node)));
        return ByteSizeText(m_tree->size(node));
    case Qt::ToolTipRole: {
        if (column == FilesColumn)
            return QVariant();
        const QString bytes = locale.toString(qlonglong(m_tree->size(node)));
        // The amount picks the one-byte or the many-bytes wording, and the locale's digits are
        // filled in as its argument. Without texts the bare number is shown.
        return m_texts ? TextWithArgument(*m_texts,
                                          CountedText(*m_texts, uint64_t(m_tree->size(node)),
                                                      kTextSizeInOneByte, kTextSizeInBytes),
                                          bytes)
                       : bytes;
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

// Local time, to the minute in the locale's short form as file managers
// show it; to the second in the tool tip.
QVariant MirrorTreeModel::modifiedData(MirrorTree::NodeId node, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return QVariant();
    const int64_t time = m_tree->modified(node);
    // The marker for a missing time must be caught before the division, or it would be shown as a
    // date.
    if (time == kNoTime)
        return QVariant();
    // Milliseconds below the time, also before 1970.
    const int64_t milliseconds = time / 1000000 - (time % 1000000 < 0 ? 1 : 0);
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::LocalTime);
    return QLocale().toString(local, role == Qt::DisplayRole ? QLocale::ShortFormat : QLocale::LongFormat);
}

QVariant MirrorTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Indexed by Column, so the entries must follow that enum's order, as must kOrders in sort().
    static constexpr TextId kHeaders[ColumnCount] = {kTextColumnName, kTextColumnSize, kTextColumnFiles,
                                                     kTextColumnModified};
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_texts ? DisplayText(*m_texts, kHeaders[section]) : QVariant();
    // Numbers stand right, as their digits line up there; names and times left.
    if (role == Qt::TextAlignmentRole && section != NameColumn && section != ModifiedColumn)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    // The largest, or the newest, first on the first click.
    if (role == Qt::InitialSortOrderRole && section != NameColumn)
        return Qt::DescendingOrder;
    return QVariant();
}

void MirrorTreeModel::sort(int column, Qt::SortOrder order)
{
    static constexpr MirrorTree::ChildOrder kOrders[ColumnCount] = {
        MirrorTree::ChildOrder::Name, MirrorTree::ChildOrder::Size, MirrorTree::ChildOrder::Files,
        MirrorTree::ChildOrder::Modified};
    // A column outside the range, such as -1, leaves the present order as it is.
    if (column < 0 || column >= ColumnCount)
        return;
    // Recorded before the test for a tree, so that setTree() can apply the choice later.
    m_order = kOrders[column];
    m_descending = order == Qt::DescendingOrder;
    if (!m_tree)
        return;
    // Views must hear of the change while the old rows still hold, so this signal comes before the
    // tree is reordered.
    Q_EMIT layoutAboutToBeChanged({}, VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    m_tree->setChildOrder(m_order, m_descending);
    QModelIndexList after;
    after.reserve(before.size());
    // A reorder changes rows but not node numbers, so each held index is rebuilt from its node and
    // keeps its column. A node that moves from row 0 to row 4 stays selected or expanded.
    for (const QModelIndex& index : before)
        after.append(indexOf(nodeOf(index), index.column()));
    // The two lists are matched position by position, and the swap has to be done before
    // layoutChanged is sent.
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, VerticalSortHint);
}

}  // namespace vdx
