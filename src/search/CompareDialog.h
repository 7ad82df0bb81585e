// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/DesignedForm.h"
#include "platform/Platform.h"
#include "search/MirrorComparison.h"
#include "search/MirrorScope.h"

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QListView;
class QModelIndex;

namespace vdx {

struct AppState;
class DifferencesModel;

// What the comparison asks of the main window. Texts are code-page bytes.
struct CompareDialogHooks {
    // The main window's mirror list as it is at this moment.
    std::function<std::vector<MirrorListItem>()> mirrorList;
    // ShowMirrorTree with a mirror name and the key of the node to select.
    std::function<void(const std::string& mirrorName, const std::string& nodeKey)> showMirrorTree;
};

// Form13: the files two mirrors hold differently, the two selected in the
// main window's list: the counts and one row each ("<" only in the first,
// ">" only in the second, "~" in both with another size). Matched by name
// and size, files moved to other folders are no difference. A double-click
// (or Enter) on a row shows that file in its mirror's tree.
class CompareDialog final : public DesignedForm {
    Q_OBJECT

public:
    CompareDialog(AppState& state, Platform platform, QWidget* parent = nullptr);
    ~CompareDialog() override;

    static constexpr FormNumber kForm = FormNumber::Compare;
    static FormDesign Design();

    void setHooks(CompareDialogHooks hooks);

    // Compares the two mirrors selected in the list, first against second
    // in list order. Without exactly two, or when the catalogue cannot be
    // read, says so and returns false.
    bool start();
    // Empties the list: the catalogue it came from is no longer the open one.
    void forget();

    const MirrorComparison& comparison() const { return m_comparison; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The comparison of the chosen mirrors in the check box's mode.
    bool compare();
    // Shows the row's file in its mirror's tree.
    void showRow(const QModelIndex& row);

    AppState& m_state;
    Platform m_platform;
    CompareDialogHooks m_hooks;
    std::string m_mirrorA;
    std::string m_mirrorB;
    MirrorComparison m_comparison;

    QLabel* m_mirrors = nullptr;
    QCheckBox* m_byName = nullptr;
    QLabel* m_counts = nullptr;
    QListView* m_list = nullptr;
    DifferencesModel* m_model = nullptr;
};

}  // namespace vdx
