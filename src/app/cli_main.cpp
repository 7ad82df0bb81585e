#include "app/Cli.h"

#include <QCoreApplication>

#include <iostream>

int main(int argc, char* argv[])
{
    // The same names as the windowed program, so both share the per-user folders.
    QCoreApplication::setOrganizationName("Vellumdex");
    QCoreApplication::setApplicationName("Vellumdex");
    std::vector<std::string> args(argv + 1, argv + argc);
    return vdx::RunCli(args, std::cout, std::cerr);
}
