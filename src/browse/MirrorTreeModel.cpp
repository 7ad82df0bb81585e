#include "browse/MirrorTreeModel.h"

#include "browse/EntryOnDisk.h"
#include "text/CodePage.h"

#include <QApplication>
#include <QStyle>

namespace vdx {

namespace {

// The desktop theme's pictures where it has them, the style's otherwise.
QIcon Picture(const char* themeName, QStyle::StandardPixmap fallback)
{
    return QIcon::fromTheme(QLatin1String(themeName), QApplication::style()->standardIcon(fallback));
}

}  // namespace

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
    endResetModel();
}

void MirrorTreeModel::clear()
{
    beginResetModel();
    m_tree.reset();
    endResetModel();
}

QModelIndex MirrorTreeModel::indexOf(MirrorTree::NodeId node) const
{
    if (!m_tree || node == MirrorTree::kNone)
        return QModelIndex();
    return createIndex(int(m_tree->row(node)), 0, quintptr(node));
}

QModelIndex MirrorTreeModel::rootIndex() const
{
    return indexOf(MirrorTree::kRoot);
}

QModelIndex MirrorTreeModel::find(std::string_view key) const
{
    return m_tree ? indexOf(m_tree->find(key)) : QModelIndex();
}

QModelIndex MirrorTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!m_tree || row < 0 || column != 0)
        return QModelIndex();
    if (!parent.isValid())
        return row == 0 ? rootIndex() : QModelIndex();
    return indexOf(m_tree->child(nodeOf(parent), size_t(row)));
}

QModelIndex MirrorTreeModel::parent(const QModelIndex& child) const
{
    if (!m_tree || !child.isValid())
        return QModelIndex();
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
    return 1;
}

bool MirrorTreeModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

std::string MirrorTreeModel::pathInMirror(const QModelIndex& index) const
{
    if (!m_tree || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    return PathInMirror(*m_tree, nodeOf(index));
}

QVariant MirrorTreeModel::data(const QModelIndex& index, int role) const
{
    if (!m_tree || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return QVariant();
    const MirrorTree::NodeId node = nodeOf(index);
    switch (role) {
    case Qt::DisplayRole:
        return DecodeCp1252(m_tree->text(node));
    case Qt::DecorationRole:
        return m_pictures[size_t(m_tree->picture(node)) - 1];
    case KeyRole:
        return DecodeCp1252(m_tree->key(node));
    case PictureRole:
        return int(m_tree->picture(node));
    default:
        return QVariant();
    }
}

}  // namespace vdx
