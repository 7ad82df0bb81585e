// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "catalogue/MirrorRecords.h"
#include "platform/DesignedForm.h"
#include "platform/Platform.h"
#include "search/Duplicates.h"
#include "search/SearchDialog.h"

#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vdx {

struct AppState;

// The duplicates window asks the main window what the search asks.
using DuplicatesDialogHooks = SearchDialogHooks;

// Form12: files of the open catalogue that have the same name, without
// regard to case, and the same size, in every mirror or in those selected
// in the main window; a group per file, its entries below it. A
// double-click on an entry shows it in its mirror's tree.
class DuplicatesDialog final : public DesignedForm {
    Q_OBJECT

public:
    DuplicatesDialog(AppState& state, Platform platform, QWidget* parent = nullptr);

    static constexpr FormNumber kForm = FormNumber::Duplicates;
    static FormDesign Design();

    void setHooks(DuplicatesDialogHooks hooks);

    // FindDuplicates, as a click on Command1 runs it. A threshold that is no
    // size is refused with a message and nothing is read.
    void find();
    // The list of groups: one top-level item per group, one child per entry.
    QTreeWidget* groups() const { return m_groups; }
    // Empties the list: the catalogue it came from is no longer the open one.
    void forget();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The column titles, from the language file read after construction.
    void setColumnTitles();
    void fitNumberColumns();
    void showGroups(const std::vector<DuplicateGroup>& groups);
    void showEntry(QTreeWidgetItem* item);

    AppState& m_state;
    Platform m_platform;
    DuplicatesDialogHooks m_hooks;
    bool m_finding = false;
    OriginalNamesCache m_originals;

    QRadioButton* m_allMirrors = nullptr;
    QLineEdit* m_minimumSize = nullptr;
    QCheckBox* m_across = nullptr;
    QPushButton* m_find = nullptr;
    QLabel* m_summary = nullptr;
    QTreeWidget* m_groups = nullptr;
};

}  // namespace vdx
