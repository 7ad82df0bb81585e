#include "app/Cli.h"
#include "platform/SettingsStore.h"

#include <QCoreApplication>

#include <iostream>

int main(int argc, char* argv[])
{
    // The same names as the windowed program, so both share the per-user folders.
    QCoreApplication::setOrganizationName("Vellumdex");
    QCoreApplication::setApplicationName("Vellumdex");
    std::vector<std::string> args(argv + 1, argv + argc);
    const QString language = vdx::QtSettingsStore().text(
        QStringLiteral("Vellumdex"), QStringLiteral("settings"), QStringLiteral("lng"), QStringLiteral("English"));
    return vdx::RunCli(std::move(args), std::cout, std::cerr, language.toStdString());
}
