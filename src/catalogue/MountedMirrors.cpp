// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "catalogue/MountedMirrors.h"

#include <QDir>
#include <QFileInfo>

#include <set>

namespace vdx {

namespace {

// Finds the mounted volume a mirror record came from and where its scanned folder lies today.
// CompareVolume rates one record against one volume, MountedVolumeOf takes the first drive rated
// Same, and MirrorRootNow carries the folder over to the present mount point. MountedMirrors joins
// these for a list of names. Drives come from the caller, but whether a folder exists is asked of
// the file system at each call.
enum class Match { Same, Other, Unknown };

Match CompareVolume(const MirrorRecord& record, const VolumeFacts& volume)
{
    // A UUID names one file system; a label is often a vendor's default.
    if (!record.volumeUuid.isEmpty() && !volume.uuid.isEmpty())
        return record.volumeUuid.compare(volume.uuid, Qt::CaseInsensitive) == 0 ? Match::Same : Match::Other;
    // Also reached when just one side has a UUID. A negative size counts as unknown.
    if (record.volumeLabel.isEmpty() || record.volumeTotalBytes < 0)
        return Match::Unknown;
    return volume.label == record.volumeLabel && volume.totalBytes == record.volumeTotalBytes ? Match::Same
                                                                                              : Match::Other;
}

// True when CompareVolume could give an answer other than Unknown for some volume.
bool NamesVolume(const MirrorRecord& record)
{
    return !record.volumeUuid.isEmpty() || (!record.volumeLabel.isEmpty() && record.volumeTotalBytes >= 0);
}

}  // namespace

std::optional<VolumeFacts> MountedVolumeOf(const MirrorRecord& record, const std::vector<Drive>& drives)
{
    if (!NamesVolume(record))
        return std::nullopt;
    for (const Drive& drive : drives)
        if (drive.kind == DriveKind::Volume && !drive.volume.mountPoint.isEmpty() &&
            CompareVolume(record, drive.volume) == Match::Same)
            return drive.volume;
    return std::nullopt;
}

QString MirrorRootNow(const MirrorRecord& record, const std::vector<Drive>& drives)
{
    if (const std::optional<VolumeFacts> volume = MountedVolumeOf(record, drives)) {
        // With mount point "/media/a" and folder "/media/a/docs", within is "docs"; a volume now
        // at "/mnt/b" gives "/mnt/b/docs". An empty within leads to the mount point itself.
        const QString within = record.volumeMountPoint.isEmpty() || record.scannedFolder.isEmpty()
            ? QString()
            : QDir(record.volumeMountPoint).relativeFilePath(record.scannedFolder);
        // A folder recorded outside its own mount point is no place on it.
        if (within == QLatin1String("..") || within.startsWith(QLatin1String("../")) ||
            QDir::isAbsolutePath(within))
            return {};
        const QString root = QDir::cleanPath(volume->mountPoint + QLatin1Char('/') + within);
        return QFileInfo(root).isDir() ? root : QString();
    }
    if (!NamesVolume(record) && !record.scannedFolder.isEmpty() && QFileInfo(record.scannedFolder).isDir())
        return QDir::cleanPath(record.scannedFolder);
    return {};
}

std::vector<MountedMirror> MountedMirrors(const std::vector<std::string>& names, const MirrorRecords& records,
                                          const std::vector<Drive>& drives)
{
    std::vector<MountedMirror> mounted;
    // The views point into names, which outlives this set.
    std::set<std::string_view> seen;
    for (const std::string& name : names) {
        const auto record = records.find(name);
        // A name without a record is skipped before it enters seen.
        if (record == records.end() || !seen.insert(name).second)
            continue;
        // A mirror whose folder is gone is still listed, with an empty root.
        if (const std::optional<VolumeFacts> volume = MountedVolumeOf(record->second, drives))
            mounted.push_back({name, volume->mountPoint, MirrorRootNow(record->second, drives)});
    }
    return mounted;
}

}  // namespace vdx
