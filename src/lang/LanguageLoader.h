#pragma once

#include "lang/LanguageFile.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <string>

namespace vdx {

struct AppState;

// The nine windows by number, as language files address them. Window 1 is
// the main window; windows 2 to 9 are made by their factories the first time
// they are needed, which is when their Load handlers run.
class NumberedWindows final : public LanguageTarget {
public:
    using Factory = std::function<QWidget*()>;
    static constexpr int kCount = 9;

    NumberedWindows(QWidget& mainWindow, AppState& state);

    void setFactory(int number, Factory factory);
    // The window, made now if it does not exist yet; nullptr for a number
    // that names no window.
    QWidget* window(int number);
    // The window if it exists.
    QWidget* existingWindow(int number) const;

    Lookup setControlCaption(int formNumber, std::string_view control, std::string_view caption) override;
    bool setFormCaption(int formNumber, std::string_view caption) override;
    void setText(int index, std::string_view text) override;

private:
    AppState& m_state;
    std::array<QPointer<QWidget>, kCount + 1> m_windows;
    std::array<Factory, kCount + 1> m_factories;
};

// Loads a language file into every window and the text table.
class LanguageLoader {
public:
    LanguageLoader(AppState& state, NumberedWindows& windows);

    // Makes windows 2 to 9 if needed and keeps them from taking input while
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

} // namespace vdx
