// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "catalogue/MirrorListModel.h"

#include "catalogue/MirrorNameOrder.h"
#include "text/CodePage.h"

#include <QLocale>

#include <algorithm>

namespace vdx {

MirrorListModel::MirrorListModel(QObject* parent)
    : QAbstractListModel(parent), m_collator(MirrorNameCollator(QLocale()))
{
}

int MirrorListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is one of its rows, and rows have no children.
    return parent.isValid() ? 0 : count();
}

QVariant MirrorListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == Qt::DisplayRole)
        return DecodeCp1252(m_names[size_t(index.row())]);
    return {};
}

int MirrorListModel::addName(std::string name)
{
    const auto less = [this](const std::string& a, const std::string& b) {
        return MirrorNameLess(a, b, m_collator);
    };
    // upper_bound places a duplicate after its equals: adding "B" to A, B, C gives row 2. The
    // search is correct only while m_names is sorted by this same collator. The row is worked out
    // first because beginInsertRows must announce it before m_names changes.
    const auto place = std::upper_bound(m_names.begin(), m_names.end(), name, less);
    const int row = int(place - m_names.begin());
    beginInsertRows(QModelIndex(), row, row);
    m_names.insert(place, std::move(name));
    endInsertRows();
    return row;
}

void MirrorListModel::setNames(std::vector<std::string> names)
{
    // One sort instead of an insertion per name: a catalogue may hold many.
    SortMirrorNames(names, m_collator);
    // Attached views drop their indexes and selection on a reset, so rows from before this call
    // must not be reused.
    beginResetModel();
    m_names = std::move(names);
    endResetModel();
}

void MirrorListModel::removeName(int row)
{
    // Out-of-range rows, -1 included, are ignored, as erasing there would be undefined.
    if (row < 0 || row >= count())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_names.erase(m_names.begin() + row);
    endRemoveRows();
}

void MirrorListModel::clear()
{
    setNames({});
}

}  // namespace vdx
