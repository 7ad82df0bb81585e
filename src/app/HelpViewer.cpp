#include "app/HelpViewer.h"

#include "common/AppFolder.h"
#include "platform/NativePath.h"
#include "platform/ProcessStarter.h"

namespace vdx {

bool OpenHelpText(ProcessStarter& processes, const std::filesystem::path& programFolder)
{
    std::error_code ignored;
    const std::filesystem::path folder = std::filesystem::absolute(programFolder, ignored);
    const QString helpFile =
        DisplayPath(ResolveInFolder(folder.empty() ? programFolder : folder, "help.txt"));
    return processes.startDetached(QStringLiteral("xdg-open"), {helpFile});
}

}  // namespace vdx
