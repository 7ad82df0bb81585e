#pragma once

#include "search/SearchCatalogue.h"

#include <QAbstractListModel>

namespace vdx {

// The search dialog's hit list over the hits arena, so a million hits cost
// no million items. The search appends to hits(); showAdded() then announces
// the new rows to the view.
class SearchHitsModel final : public QAbstractListModel {
    Q_OBJECT

public:
    explicit SearchHitsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    SearchHits& hits() { return m_hits; }
    // Rows for the hits appended since the last call.
    void showAdded();
    void clear();

    // A hit as the catalogue holds it, code-page bytes.
    std::string_view hitAt(int row) const { return m_hits.hit(size_t(row)); }

private:
    SearchHits m_hits;
    // Rows the view has been told about; the arena may already hold more.
    int m_shown = 0;
};

}  // namespace vdx
