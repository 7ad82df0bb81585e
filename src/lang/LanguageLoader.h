// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/FormNumber.h"
#include "lang/LanguageFile.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <string>

namespace vdx {

struct AppState;

// The windows by number, as language files address them. The main
// window is given; the dialogs are made by their factories the first time
// they are needed, which is when their Load handlers run.
class NumberedWindows final : public LanguageTarget {
public:
    using Factory = std::function<QWidget*()>;

    NumberedWindows(QWidget& mainWindow, AppState& state);

    // Ignored for the main window.
    void setFactory(FormNumber form, Factory factory);
    // The window, made now if it does not exist yet; nullptr for a dialog
    // without a factory.
    QWidget* window(FormNumber form);
    // The window if it exists.
    QWidget* existingWindow(FormNumber form) const;
    // The dialog as the class that names its number as kForm, made now if
    // need be; nullptr if its factory made something else.
    template<class Window>
    Window* window()
    {
        return qobject_cast<Window*>(window(Window::kForm));
    }

    Lookup setControlCaption(int formNumber, std::string_view control, std::string_view caption) override;
    bool setFormCaption(int formNumber, std::string_view caption) override;
    void setText(int index, std::string_view text) override;

private:
    AppState& m_state;
    // By number; entry 0 is not used.
    std::array<QPointer<QWidget>, kFormCount + 1> m_windows;
    std::array<Factory, kFormCount + 1> m_factories;
};

// Loads a language file into every window and the text table.
class LanguageLoader {
public:
    LanguageLoader(AppState& state, NumberedWindows& windows);

    // Makes the dialogs if needed and keeps them from taking input while
    // the file, a path relative to the program folder written with "\", is
    // applied; hides them afterwards and, unless at start-up, gives the main
    // window the focus. A failure is returned for the caller to report before
    // the program ends; the dialogs are hidden again either way.
    MaybeError LoadLanguage(const std::string& relativePath, bool atStartUp);

private:
    AppState& m_state;
    NumberedWindows& m_windows;
    // Carried from one load to the next.
    LanguageSection m_section = LanguageSection::Controls;
};

}  // namespace vdx
