// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "lang/TextIds.h"
#include "platform/DesignedForm.h"
#include "platform/Platform.h"

#include <functional>

class QLineEdit;

namespace vdx {

struct AppState;

// Form7: the converter for catalogues of the earlier generations. It works
// on the two files the user picks and never on the open catalogue.
class ConverterDialog final : public DesignedForm {
    Q_OBJECT

public:
    ConverterDialog(AppState& state, Platform platform, QWidget* parent = nullptr);

    static constexpr FormNumber kForm = FormNumber::Converter;
    static FormDesign Design();

    // Where the dialog says which file it wrote: the main window's status line.
    using StatusHook = std::function<void(const QString& text)>;
    void setStatusHook(StatusHook hook) { m_statusHook = std::move(hook); }

    // The buttons' commands: pick the source, pick the target, convert.
    void chooseSource();
    void chooseTarget();
    void start();

private:
    void showName(QLineEdit* box, const QString& name);
    void inform(TextId textIndex);

    AppState& m_state;
    Platform m_platform;
    StatusHook m_statusHook;

    QLineEdit* m_sourceBox = nullptr;
    QLineEdit* m_targetBox = nullptr;
};

}  // namespace vdx
