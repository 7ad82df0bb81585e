// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/ProgramIcon.h"
#include "app/StartOptions.h"
#include "platform/Platform.h"

#include <QApplication>
#include <QStringList>

#include <csignal>
#include <cstdio>

namespace {

// The arguments as given, before QApplication exists (and so before it
// needs a display).
QStringList ArgumentsOf(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

}  // namespace

int main(int argc, char* argv[])
{
    // A file-size limit then comes back as a write error with its message.
    std::signal(SIGXFSZ, SIG_IGN);
    const vdx::StartOptions options = vdx::ParseStartOptions(ArgumentsOf(argc, argv));
    if (options.action != vdx::StartOptions::Action::Run) {
        const QByteArray text = options.text.toLocal8Bit();
        std::FILE* stream = options.action == vdx::StartOptions::Action::Answer ? stdout : stderr;
        std::fwrite(text.constData(), 1, size_t(text.size()), stream);
        return std::fflush(stream) == 0 ? options.exitCode : 1;
    }

    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vellumdex"));
    QApplication::setApplicationName(QStringLiteral("Vellumdex"));
    QApplication::setApplicationVersion(QStringLiteral(VELLUMDEX_VERSION));
    // The desktop entry's name: Wayland and the task bar join the window to it.
    QApplication::setDesktopFileName(QStringLiteral("io.github.vellumdex.Vellumdex"));
    QApplication::setWindowIcon(vdx::ProgramIcon());

    vdx::QtPlatform platform;
    vdx::Application program(platform.platform());
    if (!program.startUp())
        return 1;
    program.mainWindow().show();

    // A file manager opens a catalogue by handing its path over.
    if (!options.catalogue.isEmpty())
        program.mainWindow().openCatalogue(options.catalogue);

    return QApplication::exec();
}
