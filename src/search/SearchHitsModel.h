// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "io/LargeArray.h"
#include "lang/TextTable.h"
#include "search/SearchCatalogue.h"

#include <QAbstractTableModel>

#include <vector>

namespace vdx {

// The search dialog's hit list over the hits arena, so a million hits cost
// no million items. The search appends to hits(); showAdded() then announces
// the new rows to the view.
//
// Columns: the hit, its size (exact bytes in the tool tip) and its mirror.
// Sorting keeps an order of rows beside the arena; column -1 is the order
// the catalogue gave. Hits added after a sort follow the sorted ones.
class SearchHitsModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { HitColumn, SizeColumn, MirrorColumn, ColumnCount };

    explicit SearchHitsModel(QObject* parent = nullptr);

    // The language's texts for the headers and tool tips; read when shown.
    void setTexts(const TextTable* texts) { m_texts = texts; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    SearchHits& hits() { return m_hits; }
    // Rows for the hits appended since the last call.
    void showAdded();
    void clear();

    // A hit as the catalogue holds it, code-page bytes.
    std::string_view hitAt(int row) const { return m_hits.hit(hitOf(row)); }
    // Its original path ("folder/name", UTF-8), or nullptr.
    const std::string* originalAt(int row) const { return m_hits.original(hitOf(row)); }

    // The hits of those rows as lines "mirror<TAB>path<TAB>bytes", in the
    // order of the rows.
    QString linesOf(std::vector<int> rows) const;

private:
    size_t hitOf(int row) const { return size_t(row) < m_order.size() ? m_order[size_t(row)] : size_t(row); }

    SearchHits m_hits;
    // Rows the view has been told about; the arena may already hold more.
    int m_shown = 0;
    // The hit shown in each row that sorting placed; empty while unsorted.
    LargeArray<uint32_t> m_order;
    const TextTable* m_texts = nullptr;
};

}  // namespace vdx
