// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "search/SearchHitsModel.h"

#include "catalogue/MirrorNameOrder.h"
#include "lang/MessageText.h"
#include "lang/TextIds.h"
#include "text/ByteSize.h"
#include "text/CodePage.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <numeric>

namespace vdx {

// Presents the hits a search gathers as a flat, sortable table and turns chosen rows into text for
// the clipboard. The search adds to m_hits directly, and a hit becomes a row once showAdded raises
// m_shown, so hits can wait unannounced between two calls. Sorting leaves the hits in place and
// rewrites m_order, the hit numbers in row order; data, sort and linesOf go through hitOf to get
// from a row to its hit.
SearchHitsModel::SearchHitsModel(QObject* parent) : QAbstractTableModel(parent)
{
}

int SearchHitsModel::rowCount(const QModelIndex& parent) const
{
    // The count is m_shown, not m_hits.size(), because a view must not meet rows before
    // beginInsertRows has announced them. A valid parent has no rows, as the table has no tree
    // below it.
    return parent.isValid() ? 0 : m_shown;
}

int SearchHitsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SearchHitsModel::data(const QModelIndex& index, int role) const
{
    // Also turns away rows at or past m_shown, since the check goes by rowCount.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return QVariant();
    const size_t hit = hitOf(index.row());
    const QLocale locale;
    switch (index.column()) {
    case HitColumn:
        if (const std::string* original = m_hits.original(hit)) {
            // The name the file system gave; the catalogue's form in the tip.
            if (role == Qt::DisplayRole)
                return DecodeCp1252(m_hits.mirrorName(hit)) + OriginalDisplayPath(original, m_hits.path(hit));
            if (role == Qt::ToolTipRole && m_texts)
                return TextWithArgument(*m_texts, kTextStoredNameTip, DecodeCp1252(m_hits.hit(hit)));
            return QVariant();
        }
        // With no original the cell already shows the stored form, so it gets no tip.
        return role == Qt::DisplayRole ? QVariant(DecodeCp1252(m_hits.hit(hit))) : QVariant();
    case SizeColumn:
        if (role == Qt::DisplayRole)
            return ByteSizeText(m_hits.bytes(hit));
        if (role == Qt::ToolTipRole) {
            const QString bytes = locale.toString(qlonglong(m_hits.bytes(hit)));
            return m_texts ? TextWithArgument(*m_texts,
                                              CountedText(*m_texts, uint64_t(m_hits.bytes(hit)),
                                                          kTextSizeInOneByte, kTextSizeInBytes),
                                              bytes)
                           : bytes;
        }
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    default:
        return role == Qt::DisplayRole ? QVariant(DecodeCp1252(m_hits.mirrorName(hit))) : QVariant();
    }
}

QVariant SearchHitsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Indexed by section, so the entries must stand in the order of the column constants.
    static constexpr TextId kHeaders[ColumnCount] = {kTextColumnHit, kTextColumnSize, kTextColumnMirror};
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_texts ? DisplayText(*m_texts, kHeaders[section]) : QVariant();
    if (role == Qt::TextAlignmentRole && section == SizeColumn)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    // The largest first on the first click.
    if (role == Qt::InitialSortOrderRole && section == SizeColumn)
        return Qt::DescendingOrder;
    return QVariant();
}

void SearchHitsModel::sort(int column, Qt::SortOrder order)
{
    Q_EMIT layoutAboutToBeChanged({}, VerticalSortHint);
    // Taken after the signal, because selections and views may make persistent indexes in answer
    // to it.
    const QModelIndexList before = persistentIndexList();
    std::vector<size_t> hitsBefore;
    hitsBefore.reserve(size_t(before.size()));
    for (const QModelIndex& index : before)
        hitsBefore.push_back(hitOf(index.row()));

    // Hits not yet announced stay out of the sort.
    const size_t count = size_t(m_shown);
    const bool descending = order == Qt::DescendingOrder;
    std::vector<uint32_t> sorted;
    if (column == SizeColumn) {
        sorted.resize(count);
        std::iota(sorted.begin(), sorted.end(), 0u);
        // Ties keep the catalogue's order either way.
        std::stable_sort(sorted.begin(), sorted.end(), [this, descending](uint32_t a, uint32_t b) {
            return descending ? m_hits.bytes(a) > m_hits.bytes(b) : m_hits.bytes(a) < m_hits.bytes(b);
        });
    } else if (column == HitColumn || column == MirrorColumn) {
        std::vector<std::string_view> names(count);
        for (size_t hit = 0; hit < count; ++hit)
            names[hit] = column == HitColumn ? m_hits.hit(hit) : m_hits.mirrorName(hit);
        sorted = MirrorNameOrderOf(names, MirrorNameCollator(QLocale()));
        // Unlike the size sort, this also turns round the order of equal names.
        if (descending)
            std::reverse(sorted.begin(), sorted.end());
    }
    m_order.clear();
    m_order.append(sorted.data(), sorted.size());

    QModelIndexList after;
    after.reserve(before.size());
    if (!before.isEmpty()) {
        // The inverse of sorted: sizes 10, 30, 20 in descending order give sorted 1, 2, 0 and
        // rowOfHit 2, 0, 1, so an index on hit 0 moves to row 2. For an unknown column sorted is
        // empty and each hit's row is its own number.
        std::vector<int> rowOfHit(size_t(m_hits.size()));
        std::iota(rowOfHit.begin(), rowOfHit.end(), 0);
        for (size_t row = 0; row < sorted.size(); ++row)
            rowOfHit[sorted[row]] = int(row);
        for (qsizetype i = 0; i < before.size(); ++i)
            after.append(index(rowOfHit[hitsBefore[size_t(i)]], before[i].column()));
    }
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, VerticalSortHint);
}

// New rows go at the end without being sorted; the dialog sorts again when its search ends.
void SearchHitsModel::showAdded()
{
    const int total = int(m_hits.size());
    if (total == m_shown)
        return;
    // The last row is inclusive: 5 shown of 8 announces rows 5 to 7. With nothing new the range
    // would be backwards, hence the return above.
    beginInsertRows(QModelIndex(), m_shown, total - 1);
    m_shown = total;
    endInsertRows();
}

void SearchHitsModel::clear()
{
    // The reset makes views drop their indexes and selection, which would otherwise point at hits
    // that are gone.
    beginResetModel();
    m_hits.clear();
    m_order.clear();
    m_shown = 0;
    endResetModel();
}

QString SearchHitsModel::linesOf(std::vector<int> rows) const
{
    // Lines follow the list from top to bottom whatever order the rows were selected in, once
    // each: 4, 1, 4 gives row 1, then row 4.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QString lines;
    for (int row : rows) {
        if (row < 0 || row >= m_shown)
            continue;
        const size_t hit = hitOf(row);
        // The path as the list shows it: the original where there is one.
        lines += DecodeCp1252(m_hits.mirrorName(hit)) + QLatin1Char('\t') +
            OriginalDisplayPath(m_hits.original(hit), m_hits.path(hit)) + QLatin1Char('\t') +
            QString::number(m_hits.bytes(hit)) + QLatin1Char('\n');
    }
    return lines;
}

}  // namespace vdx
