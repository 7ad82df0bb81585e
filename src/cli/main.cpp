#include "cli/Cli.h"
#include "io/Interrupts.h"
#include "lang/LanguageChoice.h"
#include "platform/SettingsStore.h"

#include <QCoreApplication>

#include <iostream>

#include <unistd.h>

int main(int argc, char* argv[])
{
    // The same names as the windowed program, so both share the per-user folders.
    QCoreApplication::setOrganizationName("Vellumdex");
    QCoreApplication::setApplicationName("Vellumdex");
    std::vector<std::string> args(argv + 1, argv + argc);
    const QString language = vdx::RememberedLanguage(vdx::QtSettingsStore());
    // Ctrl-C, a closed terminal or a kill during a change ends it cleanly.
    vdx::InstallInterruptHandlers();
    const int code = vdx::RunCli(std::move(args), std::cout, std::cerr, language.toStdString(),
                                 ::isatty(STDOUT_FILENO) == 1);
    // A change that a signal stopped ends as the signal would have ended it;
    // one that was past its point of no return finished and says so.
    if (const int signalNumber = vdx::InterruptSignal(); signalNumber != 0 && code != 0)
        return 128 + signalNumber;
    return code;
}
