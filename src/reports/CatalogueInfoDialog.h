// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/DesignedForm.h"
#include "platform/Platform.h"

#include <string_view>

class QPlainTextEdit;

namespace vdx {

struct AppState;

// Form9: the catalogue information (statistics) dialog. "Hämta info" reads
// the open catalogue with GatherCatalogueInfo and shows the report growing;
// "Stäng" hides the dialog and empties the report.
class CatalogueInfoDialog final : public DesignedForm {
    Q_OBJECT

public:
    CatalogueInfoDialog(AppState& state, Platform platform, QWidget* parent = nullptr);

    static constexpr FormNumber kForm = FormNumber::CatalogueInfo;
    static FormDesign Design();

private:
    void gatherInfo();
    void closeInfo();
    // Shows the report so far: only what was added since the last call.
    void showReport(std::string_view report);

    AppState& m_state;
    Platform m_platform;
    size_t m_shownLength = 0;
    bool m_gathering = false;
    // Stäng pressed while a gathering runs: it reads on but shows nothing more.
    bool m_abandoned = false;

    QPlainTextEdit* m_reportBox = nullptr;
};

}  // namespace vdx
