// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "browse/MirrorTree.h"
#include "lang/TextTable.h"

#include <QAbstractItemModel>
#include <QIcon>

#include <array>
#include <optional>
#include <string>

namespace vdx {

// Tree1's contents: one mirror's tree shown straight from its compact
// arrays. A model index carries its node's number, so a million nodes cost
// no million items. Without a tree the model is empty.
//
// Columns: the name, the size (a folder's and the mirror's: the total under
// it; the exact bytes in the tool tip), for folders the number of files, and
// the modification time in local time (a folder's and the mirror's: the
// newest under it), empty where the mirror has none. Sorting orders siblings
// (MirrorTree::setChildOrder).
class MirrorTreeModel final : public QAbstractItemModel {
    Q_OBJECT

public:
    enum Role { KeyRole = Qt::UserRole + 1, PictureRole };
    enum Column { NameColumn, SizeColumn, FilesColumn, ModifiedColumn, ColumnCount };

    explicit MirrorTreeModel(QObject* parent = nullptr);

    // The language's texts for the headers and tool tips; read when shown.
    void setTexts(const TextTable* texts) { m_texts = texts; }

    void setTree(MirrorTree tree);
    void clear();
    bool hasTree() const { return m_tree.has_value(); }

    // The root's index, or an invalid one without a tree.
    QModelIndex rootIndex() const;
    // The node of that key (code-page bytes), or an invalid index.
    QModelIndex find(std::string_view key, std::string_view original = {}) const;
    // The node's path below the mirror's root (PathInMirror): empty for the
    // root or an invalid index.
    std::string pathInMirror(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    QModelIndex indexOf(MirrorTree::NodeId node, int column = NameColumn) const;
    QVariant sizeData(MirrorTree::NodeId node, int column, int role) const;
    QVariant modifiedData(MirrorTree::NodeId node, int role) const;
    static MirrorTree::NodeId nodeOf(const QModelIndex& index)
    {
        return MirrorTree::NodeId(index.internalId());
    }

    std::optional<MirrorTree> m_tree;
    const TextTable* m_texts = nullptr;
    MirrorTree::ChildOrder m_order = MirrorTree::ChildOrder::Name;
    bool m_descending = false;
    // ImageList1: the mirror, folder and file pictures.
    std::array<QIcon, 3> m_pictures;
};

}  // namespace vdx
