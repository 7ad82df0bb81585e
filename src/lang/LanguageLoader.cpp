// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "lang/LanguageLoader.h"

#include "common/AppFolder.h"
#include "common/AppState.h"
#include "platform/DesignedForm.h"
#include "platform/PlainText.h"
#include "text/CodePage.h"

namespace vdx {

// Keeps the windows by form number and applies a language file to them. LoadLanguage makes each
// dialog through window(), disables it, and hands the NumberedWindows to ApplyLanguageFile as the
// target of what it reads. The override methods turn form numbers into windows and decode captions
// from code page 1252, while numbered texts go into m_state.texts as undecoded bytes. Factories
// must be set before a load, since a dialog without one is passed over.
NumberedWindows::NumberedWindows(QWidget& mainWindow, AppState& state) : m_state(state)
{
    m_windows[size_t(NumberOf(FormNumber::Main))] = &mainWindow;
}

void NumberedWindows::setFactory(FormNumber form, Factory factory)
{
    if (form != FormNumber::Main)
        m_factories[size_t(NumberOf(form))] = std::move(factory);
}

QWidget* NumberedWindows::existingWindow(FormNumber form) const
{
    return m_windows[size_t(NumberOf(form))];
}

QWidget* NumberedWindows::window(FormNumber form)
{
    const size_t at = size_t(NumberOf(form));
    QPointer<QWidget>& slot = m_windows[at];
    // The slot is a QPointer and turns null when its widget is destroyed, so a dialog deleted
    // elsewhere is made afresh here on the next call.
    if (!slot && m_factories[at])
        slot = m_factories[at]();
    return slot;
}

NumberedWindows::Lookup NumberedWindows::setControlCaption(int formNumber, std::string_view control,
                                                           std::string_view caption)
{
    const std::optional<FormNumber> named = FormNamedBy(formNumber);
    // Asking for the window may run its factory, so a caption can be set on a dialog that was not
    // made before.
    QWidget* form = named ? window(*named) : nullptr;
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
    const std::optional<FormNumber> named = FormNamedBy(formNumber);
    QWidget* form = named ? window(*named) : nullptr;
    if (!form)
        return false;
    SetPlainCaption(form, DecodeCp1252(caption));
    return true;
}

void NumberedWindows::setText(int index, std::string_view text)
{
    m_state.texts.setText(index, std::string(text));
}

LanguageLoader::LanguageLoader(AppState& state, NumberedWindows& windows) : m_state(state), m_windows(windows)
{
}

MaybeError LanguageLoader::LoadLanguage(const std::string& relativePath, bool atStartUp)
{
    // The dialogs exist from here on and take no input while the file is
    // read. They are not flashed onto the screen: open ones end hidden.
    for (FormNumber form : kDialogForms)
        if (QWidget* dialog = m_windows.window(form))
            dialog->setEnabled(false);

    MaybeError failure =
        ApplyLanguageFile(ResolveInFolder(m_state.appFolder, relativePath), m_section, m_windows);

    for (FormNumber form : kDialogForms) {
        // Looks only at windows that exist: window() here could run a factory a second time for a
        // dialog it failed to make above.
        if (QWidget* dialog = m_windows.existingWindow(form)) {
            dialog->setEnabled(true);
            dialog->hide();
        }
    }
    // At start-up or after a failure the focus stays where it is.
    if (!atStartUp && !failure) {
        if (QWidget* main = m_windows.existingWindow(FormNumber::Main)) {
            main->activateWindow();
            main->setFocus();
        }
    }
    return failure;
}

}  // namespace vdx
