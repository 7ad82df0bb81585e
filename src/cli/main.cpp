// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/Cli.h"
#include "cli/CliOutput.h"
#include "common/UserFolders.h"
#include "io/Interrupts.h"
#include "lang/LanguageChoice.h"
#include "platform/SettingsStore.h"

#include <cstring>
#include <iostream>

#include <unistd.h>

int main(int argc, char* argv[])
{
    vdx::NameProgramForUserFolders();
    std::vector<std::string> args(argv + 1, argv + argc);
    const QString language = vdx::RememberedLanguage(vdx::QtSettingsStore());
    // Ctrl-C, a closed terminal or a kill during a change ends it cleanly.
    vdx::InstallInterruptHandlers();
    // Output that cannot be written (a full disk, a closed pipe) is an error
    // the user hears of, not a quiet loss.
    vdx::DescriptorOutput stdoutBuffer(STDOUT_FILENO);
    std::ostream out(&stdoutBuffer);
    int code = vdx::RunCli(std::move(args), out, std::cerr, language.toStdString(),
                           ::isatty(STDOUT_FILENO) == 1, ::isatty(STDERR_FILENO) == 1);
    if (const int writeError = stdoutBuffer.close(); writeError != 0) {
        std::cerr << "vellumdex-cli: cannot write the output: " << std::strerror(writeError) << '\n';
        if (code == 0 || code == 3)
            code = 1;
    }
    // A change that a signal stopped, or that was past its point of no
    // return and finished, ends as the signal would have ended it.
    return vdx::ExitCodeAfterSignals(code, std::cerr);
}
