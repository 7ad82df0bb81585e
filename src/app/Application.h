// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/AppState.h"
#include "lang/LanguageLoader.h"
#include "lang/QtTranslations.h"
#include "platform/Platform.h"

#include <QString>

#include <memory>
#include <string>

namespace vdx {

class HelpViewer;
class MainWindow;
struct SearchDialogHooks;

// The whole program: the shared state, the main window, the eight dialogs
// made by the first language load, and the commands that join them.
class Application {
public:
    explicit Application(Platform platform, AppState initialState = {});
    ~Application();

    // The main window's start-up. False when the program ended during it
    // (a language file it cannot go on with).
    bool startUp();

    // Loads a language file. A failure is shown and ends the program, but
    // for a switch to a file that cannot be read, which changes nothing.
    // Returns false on any failure.
    bool loadLanguage(const std::string& relativePath, bool atStartUp);

    AppState& state() { return m_state; }
    MainWindow& mainWindow() { return *m_mainWindow; }
    NumberedWindows& windows() { return *m_windows; }
    QWidget* window(FormNumber form) { return m_windows->window(form); }
    // A dialog as its own class.
    template<class Window>
    Window* window()
    {
        return m_windows->window<Window>();
    }

    // Shows a dialog blocking the main window until it is hidden, or beside it.
    void showModal(FormNumber form);
    void showModeless(FormNumber form);

private:
    void showWindow(FormNumber form, Qt::WindowModality modality);
    void makeDialogs();
    SearchDialogHooks mainWindowHooksForHits();
    void connectCommands();
    void loadStartupLanguage(const std::string& relativePath);
    void showHelp();
    void endWithMessage(const QString& message);
    void reportLeftoverBackups();

    AppState m_state;
    Platform m_platform;
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<NumberedWindows> m_windows;
    std::unique_ptr<LanguageLoader> m_loader;
    HelpViewer* m_help = nullptr;  // owned by the main window
    QtTranslations m_qtTranslations;
    QString m_startupNotice;
};

}  // namespace vdx
