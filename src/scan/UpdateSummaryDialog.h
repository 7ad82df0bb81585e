// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "catalogue/MirrorRecords.h"
#include "platform/DesignedForm.h"
#include "platform/Platform.h"
#include "scan/MirrorUpdate.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class QLabel;
class QListView;

namespace vdx {

struct AppState;
class UpdateChangesModel;

// What an update needs of the other windows.
struct UpdateHooks {
    // The parent of the messages and of the folder chooser.
    QWidget* mainWindow = nullptr;
    // Walks and compares with the progress window showing (Form4).
    std::function<Expected<PreparedUpdate>(UpdateRequest)> prepare;
    // The catalogue now holds the new section of that mirror (code-page bytes).
    std::function<void(const std::string& mirrorName)> mirrorUpdated;
    // Shows a status text (code-page bytes).
    std::function<void(const std::string& text)> setStatusLine;
};

// Form11: an update of a mirror. Start finds the mirror's folder, walks it
// with the progress window and shows here what would change: the counts of
// files added, removed, changed in size and changed in time only, and each
// of them in a list.
// Apply writes the new section into the catalogue; Discard (and Escape)
// leaves the catalogue as it is.
class UpdateSummaryDialog final : public DesignedForm {
    Q_OBJECT

public:
    UpdateSummaryDialog(AppState& state, Platform platform, UpdateHooks hooks, QWidget* parent = nullptr);
    ~UpdateSummaryDialog() override;

    static constexpr FormNumber kForm = FormNumber::UpdateSummary;
    static FormDesign Design();

    // The folder is where the mirror's record says it is now; when it
    // cannot be found the user may choose one. A walk that is cancelled or
    // fails leaves the catalogue as it is and this window hidden.
    void Start(const std::string& mirrorName);

private:
    // The folder to walk, or nothing when the user gave none.
    std::optional<std::filesystem::path> folderToScan(const std::string& mirrorName,
                                                      const MirrorRecord& record);
    void apply();
    void discard();
    void showStatus(const QString& text);

    AppState& m_state;
    Platform m_platform;
    UpdateHooks m_hooks;
    PreparedUpdate m_update;

    QLabel* m_countsLabel = nullptr;
    QListView* m_list = nullptr;
    UpdateChangesModel* m_model = nullptr;
};

}  // namespace vdx
