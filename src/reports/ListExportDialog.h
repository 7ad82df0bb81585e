// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/Error.h"
#include "platform/DesignedForm.h"
#include "platform/Platform.h"
#include "search/MirrorScope.h"

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QLineEdit;
class QListView;
class QRadioButton;
class QStringListModel;

namespace vdx {

struct AppState;

// Form8: the HTML list export dialog. It reads the open catalogue through
// ExportHtmlList, with the scope taken from the main window's mirror list
// afresh at each header line.
class ListExportDialog final : public DesignedForm {
    Q_OBJECT

public:
    // The main window's mirror list with its selection, as it is now.
    using MirrorListSource = std::function<std::vector<MirrorListItem>()>;

    ListExportDialog(AppState& state, Platform platform, MirrorListSource mirrorList,
                     QWidget* parent = nullptr);

    static constexpr FormNumber kForm = FormNumber::ListExport;
    static FormDesign Design();

    // Where the dialog says which file it wrote: the main window's status line.
    using StatusHook = std::function<void(const QString& text)>;
    void setStatusHook(StatusHook hook) { m_statusHook = std::move(hook); }

    // The filter list, code-page patterns in the order added.
    const std::vector<std::string>& filters() const { return m_filters; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addFilter();
    void removeSelectedFilter();
    void chooseTarget();
    void startExport();
    MaybeError exportList();

    AppState& m_state;
    Platform m_platform;
    MirrorListSource m_mirrorList;
    StatusHook m_statusHook;
    std::vector<std::string> m_filters;
    QStringListModel* m_filterModel = nullptr;

    QLineEdit* m_filterBox = nullptr;
    QListView* m_filterList = nullptr;
    QRadioButton* m_selectedMirrors = nullptr;
    QCheckBox* m_sortedBox = nullptr;
    QLineEdit* m_targetBox = nullptr;
};

}  // namespace vdx
