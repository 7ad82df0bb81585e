// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/HelpViewer.h"

#include "app/HelpWindow.h"
#include "common/AppFolder.h"
#include "common/AppState.h"
#include "io/LineReader.h"
#include "lang/MessageText.h"
#include "lang/TextIds.h"
#include "platform/NativePath.h"
#include "platform/PlainText.h"
#include "text/CodePage.h"

#include <QAction>

namespace vdx {

std::filesystem::path HelpFilePath(const std::filesystem::path& programFolder)
{
    std::error_code ignored;
    // The viewer is another process, so it gets an absolute path. If that cannot be worked out,
    // the result is empty and the folder is used as given.
    const std::filesystem::path folder = std::filesystem::absolute(programFolder, ignored);
    return ResolveInFolder(folder.empty() ? programFolder : folder, "help.txt");
}

Expected<QString> ReadHelpText(const std::filesystem::path& programFolder)
{
    Expected<std::string> bytes = ReadWholeFile(HelpFilePath(programFolder));
    if (!bytes)
        return bytes.error();
    QString text = DecodeCp1252(*bytes);
    // Lines end at CR LF or a lone CR, as in every text file the program reads.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The CR LF pairs must be replaced first; otherwise "a\r\nb" would become two line ends with
    // an empty line between.
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

HelpViewer::HelpViewer(AppState& state, Platform platform, StatusLine setStatusLine, QWidget* owner)
    : QObject(owner), m_state(state), m_platform(platform), m_setStatusLine(std::move(setStatusLine)),
      m_owner(owner)
{
}

void HelpViewer::open()
{
    // The outcome may arrive after this object has been deleted with its owner. The QPointer is
    // null by then and the callback does nothing.
    QPointer<HelpViewer> alive(this);
    m_platform.processes.start(QStringLiteral("xdg-open"), {DisplayPath(HelpFilePath(m_state.appFolder))},
                               [alive](ProcessStarter::Outcome outcome) {
                                   if (alive && outcome != ProcessStarter::Outcome::Started)
                                       alive->showOwnWindow(outcome);
                               });
}

// Null until the fallback has been needed, and null again if the window has been deleted.
HelpWindow* HelpViewer::window() const
{
    return m_window;
}

void HelpViewer::showOwnWindow(ProcessStarter::Outcome why)
{
    // Read afresh each time, like a viewer would.
    Expected<QString> text = ReadHelpText(m_state.appFolder);
    // On failure the message is all that happens: no window is made, and one from an earlier call
    // keeps its text.
    if (!text) {
        m_platform.messages.inform(
            m_owner, MessageWithDetail(m_state.texts, kTextHelpCannotOpen, text.error().message));
        return;
    }
    // One window is reused for later calls; a new one is made only if the QPointer is empty.
    if (!m_window)
        m_window = new HelpWindow(m_owner);
    // Titled like the menu entry that asked for it, in the current language.
    QString title;
    // The menu entry is found by its object name. iconText() by default gives the caption without
    // the "&" mnemonic mark. With no owner or no such entry the title stays empty.
    if (const auto* entry = m_owner ? m_owner->findChild<QAction*>(QStringLiteral("Men11")) : nullptr)
        title = entry->iconText();
    m_window->showText(title, *text);
    // The hook may be empty. The text tells a viewer that could not be started from one that
    // failed.
    if (m_setStatusLine)
        m_setStatusLine(m_state.texts.text(kTextStatusStart) +
                        m_state.texts.text(why == ProcessStarter::Outcome::CannotStart
                                               ? kTextHelpViewerMissing
                                               : kTextHelpViewerFailed));
}

}  // namespace vdx
