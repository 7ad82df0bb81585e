#include "app/HelpViewer.h"

#include "common/AppFolder.h"
#include "platform/NativePath.h"
#include "platform/ProcessStarter.h"

#include <QtGlobal>

namespace vdx {

bool OpenHelpText(ProcessStarter& processes, const std::filesystem::path& programFolder)
{
    std::error_code ignored;
    const std::filesystem::path folder = std::filesystem::absolute(programFolder, ignored);
    const QString helpFile = DisplayPath(ResolveInFolder(folder.empty() ? programFolder : folder, "help.txt"));
#ifdef Q_OS_WIN
    const QString viewer = QStringLiteral("notepad.exe");
#else
    const QString viewer = QStringLiteral("xdg-open");
#endif
    return processes.startDetached(viewer, {helpFile});
}

} // namespace vdx
