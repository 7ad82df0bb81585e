// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/DesignedForm.h"
#include "platform/Platform.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QListView;
class QStringListModel;

namespace vdx {

struct AppState;

// Form6: the settings dialog, where the user picks the language. The list
// holds the language index as it was at start-up.
class SettingsDialog final : public DesignedForm {
    Q_OBJECT

public:
    struct Hooks {
        // Loads a language file (a path relative to the program folder,
        // written with "\"); false when it could not be applied.
        std::function<bool(const std::string& relativePath)> loadLanguage;
        // Refreshes the main window's mirror list tool tip.
        std::function<void()> showListTip;
    };

    // Reads the language index into the list: this is the dialog's Load.
    SettingsDialog(AppState& state, Platform platform, Hooks hooks, QWidget* parent = nullptr);

    static constexpr FormNumber kForm = FormNumber::Settings;
    static FormDesign Design();

    // OK: hides the dialog, switches to the selected language and remembers
    // it once the switch succeeded.
    void accept() override;

    // Says why the list is empty when the language index could not be
    // read at start-up; nothing otherwise.
    void explainEmptyList();

    // The names in the index, code-page bytes, in file order.
    const std::vector<std::string>& languageNames() const { return m_names; }

private:
    void readLanguageIndex();

    AppState& m_state;
    Platform m_platform;
    Hooks m_hooks;
    std::vector<std::string> m_names;
    QStringListModel* m_model = nullptr;
    QListView* m_languageList = nullptr;
    std::optional<std::string> m_indexProblem;
};

}  // namespace vdx
