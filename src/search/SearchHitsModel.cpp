#include "search/SearchHitsModel.h"

#include "text/CodePage.h"

namespace vdx {

SearchHitsModel::SearchHitsModel(QObject* parent) : QAbstractListModel(parent)
{
}

int SearchHitsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_shown;
}

QVariant SearchHitsModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return QVariant();
    return DecodeCp1252(hitAt(index.row()));
}

void SearchHitsModel::showAdded()
{
    const int total = int(m_hits.size());
    if (total == m_shown)
        return;
    beginInsertRows(QModelIndex(), m_shown, total - 1);
    m_shown = total;
    endInsertRows();
}

void SearchHitsModel::clear()
{
    beginResetModel();
    m_hits.clear();
    m_shown = 0;
    endResetModel();
}

}  // namespace vdx
