// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAbstractListModel>
#include <QCollator>

#include <string>
#include <vector>

namespace vdx {

// The main window's list of mirror names, code-page bytes, always in the
// mirror-name order. Names that occur twice are listed twice.
class MirrorListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    explicit MirrorListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Adds a name at its sorted place and returns its row.
    int addName(std::string name);
    // Replaces the whole list; the names need not be sorted.
    void setNames(std::vector<std::string> names);
    void removeName(int row);
    void clear();

    int count() const { return int(m_names.size()); }
    const std::string& nameAt(int row) const { return m_names.at(size_t(row)); }
    const std::vector<std::string>& names() const { return m_names; }

private:
    std::vector<std::string> m_names;
    QCollator m_collator;
};

}  // namespace vdx
