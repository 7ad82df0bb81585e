#include "app/AppState.h"
#include "app/MainWindow.h"
#include "platform/Platform.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vellumdex"));
    QApplication::setApplicationName(QStringLiteral("Vellumdex"));
    QApplication::setApplicationVersion(QStringLiteral(VELLUMDEX_VERSION));

    vdx::AppState state;
    vdx::QtPlatform platform;
    vdx::MainWindow window(state, platform.platform());
    window.startUp();
    if (window.programEnded())
        return 0;
    window.show();

    // A file manager opens a catalogue by handing its path over.
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1)
        window.openCatalogue(arguments.at(1));

    return QApplication::exec();
}
