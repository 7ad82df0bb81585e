#include "app/Application.h"
#include "app/MainWindow.h"
#include "platform/Platform.h"

#include <QApplication>
#include <QStringList>

#include <csignal>

int main(int argc, char* argv[])
{
    // A file-size limit then comes back as a write error with its message.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vellumdex"));
    QApplication::setApplicationName(QStringLiteral("Vellumdex"));
    QApplication::setApplicationVersion(QStringLiteral(VELLUMDEX_VERSION));

    vdx::QtPlatform platform;
    vdx::Application program(platform.platform());
    if (!program.startUp())
        return 1;
    program.mainWindow().show();

    // A file manager opens a catalogue by handing its path over.
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1)
        program.mainWindow().openCatalogue(arguments.at(1));

    return QApplication::exec();
}
