// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "catalogue/MirrorRecords.h"
#include "platform/DriveList.h"

#include <QString>

#include <cstdint>

namespace vdx::testing {

// The record of a mirror scanned from folder, on a volume then mounted at
// mountPoint. "" and -1 stand for facts the system did not tell.
inline MirrorRecord ScannedFrom(const QString& mountPoint, const QString& folder, const QString& label,
                                const QString& uuid, int64_t totalBytes)
{
    MirrorRecord record;
    record.scanStarted = QStringLiteral("2026-12-01T10:00:00Z");
    record.volumeMountPoint = mountPoint;
    record.scannedFolder = folder;
    record.volumeLabel = label;
    record.volumeUuid = uuid;
    record.volumeTotalBytes = totalBytes;
    return record;
}

// A volume mounted at mountPoint now, as a drive list reports it.
inline Drive VolumeAt(const QString& mountPoint, const QString& label, const QString& uuid,
                      int64_t totalBytes, int64_t freeBytes = -1)
{
    Drive drive;
    drive.rootPath = mountPoint;
    drive.displayName = label.isEmpty() ? mountPoint : label;
    drive.ready = true;
    drive.volume.mountPoint = mountPoint;
    drive.volume.label = label;
    drive.volume.uuid = uuid;
    drive.volume.totalBytes = totalBytes;
    drive.volume.freeBytes = freeBytes;
    return drive;
}

}  // namespace vdx::testing
