#include "lang/LanguageLoader.h"

#include "common/AppFolder.h"
#include "common/AppState.h"
#include "platform/DesignedForm.h"
#include "platform/PlainText.h"
#include "text/CodePage.h"

namespace vdx {

NumberedWindows::NumberedWindows(QWidget& mainWindow, AppState& state) : m_state(state)
{
    m_windows[1] = &mainWindow;
}

void NumberedWindows::setFactory(int number, Factory factory)
{
    if (number >= 2 && number <= kCount)
        m_factories[size_t(number)] = std::move(factory);
}

QWidget* NumberedWindows::existingWindow(int number) const
{
    if (number < 1 || number > kCount)
        return nullptr;
    return m_windows[size_t(number)];
}

QWidget* NumberedWindows::window(int number)
{
    if (number < 1 || number > kCount)
        return nullptr;
    QPointer<QWidget>& slot = m_windows[size_t(number)];
    if (!slot && m_factories[size_t(number)])
        slot = m_factories[size_t(number)]();
    return slot;
}

NumberedWindows::Lookup NumberedWindows::setControlCaption(int formNumber, std::string_view control,
                                                           std::string_view caption)
{
    QWidget* form = window(formNumber);
    if (!form)
        return Lookup::NoSuchForm;
    QObject* found = FindControl(form, DecodeCp1252(control));
    if (!found)
        return Lookup::NoSuchControl;
    if (!HasCaption(found))
        return Lookup::NoCaption;
    SetCaption(found, DecodeCp1252(caption));
    return Lookup::Found;
}

bool NumberedWindows::setFormCaption(int formNumber, std::string_view caption)
{
    QWidget* form = window(formNumber);
    if (!form)
        return false;
    SetPlainCaption(form, DecodeCp1252(caption));
    return true;
}

void NumberedWindows::setText(int index, std::string_view text)
{
    m_state.texts.setText(index, std::string(text));
}

LanguageLoader::LanguageLoader(AppState& state, NumberedWindows& windows) : m_state(state), m_windows(windows) {}

MaybeError LanguageLoader::LoadLanguage(const std::string& relativePath, bool atStartUp)
{
    // The dialogs exist from here on and take no input while the file is
    // read. They are not flashed onto the screen: open ones end hidden.
    for (int number = 2; number <= NumberedWindows::kCount; ++number)
        if (QWidget* dialog = m_windows.window(number))
            dialog->setEnabled(false);

    MaybeError failure =
        ApplyLanguageFile(ResolveInFolder(m_state.appFolder, relativePath), m_section, m_windows);

    for (int number = 2; number <= NumberedWindows::kCount; ++number) {
        if (QWidget* dialog = m_windows.existingWindow(number)) {
            dialog->setEnabled(true);
            dialog->hide();
        }
    }
    if (!atStartUp && !failure) {
        if (QWidget* main = m_windows.existingWindow(1)) {
            main->activateWindow();
            main->setFocus();
        }
    }
    return failure;
}

} // namespace vdx
