#include "catalogue/MountedMirrors.h"

#include <QDir>
#include <QFileInfo>

namespace vdx {

std::optional<VolumeFacts> MountedVolumeOf(const MirrorRecord& record, const std::vector<Drive>& drives)
{
    if (!record.volumeUuid.isEmpty()) {
        for (const Drive& drive : drives)
            if (drive.kind == DriveKind::Volume && drive.volume.uuid == record.volumeUuid)
                return drive.volume;
        return std::nullopt;  // another volume with the same label is not it
    }
    if (record.volumeLabel.isEmpty() || record.volumeTotalBytes < 0)
        return std::nullopt;
    for (const Drive& drive : drives)
        if (drive.kind == DriveKind::Volume && drive.volume.uuid.isEmpty() &&
            drive.volume.label == record.volumeLabel && drive.volume.totalBytes == record.volumeTotalBytes)
            return drive.volume;
    return std::nullopt;
}

QString MirrorRootNow(const MirrorRecord& record, const std::vector<Drive>& drives)
{
    if (const std::optional<VolumeFacts> volume = MountedVolumeOf(record, drives)) {
        const QString within = record.volumeMountPoint.isEmpty()
            ? QString()
            : QDir(record.volumeMountPoint).relativeFilePath(record.scannedFolder);
        const QString root = QDir::cleanPath(within.isEmpty() || within.startsWith(QLatin1String(".."))
                                                 ? volume->mountPoint
                                                 : volume->mountPoint + QLatin1Char('/') + within);
        if (QFileInfo(root).isDir())
            return root;
    }
    if (!record.scannedFolder.isEmpty() && QFileInfo(record.scannedFolder).isDir())
        return record.scannedFolder;
    return {};
}

}  // namespace vdx
