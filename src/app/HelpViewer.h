// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/Error.h"
#include "platform/Platform.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <filesystem>
#include <functional>
#include <string>

namespace vdx {

struct AppState;
class HelpWindow;

// The help file in the program folder, whole path.
std::filesystem::path HelpFilePath(const std::filesystem::path& programFolder);

// The help text for display: Windows-1252 decoded, every line end "\n".
Expected<QString> ReadHelpText(const std::filesystem::path& programFolder);

// The help command. The desktop's viewer for text files ("xdg-open") gets
// the help file's full path as one argument, never through a shell. Where
// it cannot be started or ends with a failure - a desktop that has no
// viewer for text files - the text is shown in a window of the program's
// own and the status line says why; a help file that cannot be read then
// gets text 15.
class HelpViewer final : public QObject {
    Q_OBJECT

public:
    using StatusLine = std::function<void(const std::string& text)>;

    HelpViewer(AppState& state, Platform platform, StatusLine setStatusLine, QWidget* owner);

    // One more viewer at each call.
    void open();

    // The program's own window, once it was needed.
    HelpWindow* window() const;

private:
    void showOwnWindow(ProcessStarter::Outcome why);

    AppState& m_state;
    Platform m_platform;
    StatusLine m_setStatusLine;
    QWidget* m_owner;
    QPointer<HelpWindow> m_window;
};

}  // namespace vdx
