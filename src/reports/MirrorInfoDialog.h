// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/DesignedForm.h"
#include "platform/Platform.h"

#include <QString>

#include <string>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace vdx {

struct AppState;

// Form10: what the companion file records of one mirror of the open
// catalogue, read-only, and the note and location the user keeps there.
// OK writes a changed note or location to the companion file; Cancel and
// Escape leave it untouched.
class MirrorInfoDialog final : public DesignedForm {
    Q_OBJECT

public:
    MirrorInfoDialog(AppState& state, Platform platform, QWidget* parent = nullptr);

    static constexpr FormNumber kForm = FormNumber::MirrorInfo;
    static FormDesign Design();

    // Reads the mirror's record (name in code-page bytes) and fills the
    // window; the focus goes to the note. A companion file that cannot be
    // read shows no record and says why.
    void showMirror(const std::string& mirrorName);

private:
    void saveAndClose();

    AppState& m_state;
    Platform m_platform;
    std::string m_mirrorName;
    // As read, to write only what the user changed.
    QString m_note;
    QString m_location;

    QLabel* m_nameLabel = nullptr;
    QPlainTextEdit* m_recordBox = nullptr;
    QPlainTextEdit* m_noteBox = nullptr;
    QLineEdit* m_locationBox = nullptr;
};

}  // namespace vdx
