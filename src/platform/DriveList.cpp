#include "platform/DriveList.h"

#include <QDir>
#include <QStorageInfo>

#include <algorithm>
#include <string_view>

namespace vdx {

namespace {

constexpr std::string_view kPseudoFileSystems[] = {
    "autofs",   "binfmt_misc", "bpf",        "cgroup",    "cgroup2", "configfs", "debugfs", "devpts",
    "devtmpfs", "efivarfs",    "fusectl",    "hugetlbfs", "mqueue",  "nsfs",     "proc",    "pstore",
    "ramfs",    "rpc_pipefs",  "securityfs", "selinuxfs", "sysfs",   "tmpfs",    "tracefs",
};

bool IsBelow(const QString& path, const QString& folder)
{
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

}  // namespace

bool HoldsUserFiles(const QByteArray& fileSystemType, const QString& rootPath)
{
    const std::string_view type(fileSystemType.constData(), size_t(fileSystemType.size()));
    if (std::find(std::begin(kPseudoFileSystems), std::end(kPseudoFileSystems), type) !=
        std::end(kPseudoFileSystems))
        return false;
    // Desktop sessions mount removable drives below /run/media.
    if (IsBelow(rootPath, QStringLiteral("/run/media")))
        return true;
    for (const char* system : {"/proc", "/sys", "/dev", "/run", "/boot", "/snap"})
        if (IsBelow(rootPath, QLatin1String(system)))
            return false;
    return true;
}

std::vector<Drive> QtDriveList::drives() const
{
    std::vector<Drive> drives;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!HoldsUserFiles(volume.fileSystemType(), volume.rootPath()))
            continue;
        const QString label = volume.name();
        drives.push_back({volume.rootPath(),
                          label.isEmpty()
                              ? volume.rootPath()
                              : label + QStringLiteral(" (") + volume.rootPath() + QLatin1Char(')'),
                          volume.isValid() && volume.isReady()});
    }
    const QString home = QDir::homePath();
    drives.push_back({home, home, QDir(home).isReadable(), DriveKind::HomeFolder});
    return drives;
}

}  // namespace vdx
