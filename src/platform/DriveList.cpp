#include "platform/DriveList.h"

#include <QStorageInfo>

namespace vdx {

std::vector<Drive> QtDriveList::drives() const
{
    std::vector<Drive> drives;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString name = volume.displayName();
        drives.push_back({volume.rootPath(), name.isEmpty() ? volume.rootPath() : name,
                          volume.isValid() && volume.isReady()});
    }
    return drives;
}

} // namespace vdx
