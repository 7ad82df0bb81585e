// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace vdx {

// What identifies a mounted volume and how full it is; empty or -1 where
// the system does not tell.
struct VolumeFacts {
    QString mountPoint;  // "/media/usb"
    QString label;
    QString uuid;  // the file system's UUID, as in /dev/disk/by-uuid
    QString fileSystemType;
    int64_t totalBytes = -1;
    int64_t freeBytes = -1;
};

// The facts of the volume that holds path (the root file system when
// nothing else is mounted above it).
VolumeFacts VolumeFactsOf(const QString& path);

enum class DriveKind {
    Volume,  // a mounted file system
    HomeFolder,  // the user's home folder, scanned as if it were a drive
};

struct Drive {
    QString rootPath;  // where its files start, e.g. "/media/usb" or "C:/"
    QString displayName;  // the volume's label, or its root path
    bool ready = false;  // mounted and readable
    DriveKind kind = DriveKind::Volume;
    VolumeFacts volume = {};  // of the volume that holds rootPath
};

class DriveList {
public:
    virtual ~DriveList() = default;
    virtual std::vector<Drive> drives() const = 0;
};

// The mounted file systems that hold user files, then the home folder.
class QtDriveList final : public DriveList {
public:
    std::vector<Drive> drives() const override;
};

// False for the kernel's and the session's own file systems (proc, sysfs,
// cgroup, devtmpfs, tmpfs and the like) and for mounts below /proc, /sys,
// /dev, /run (but for /run/media), /boot and /snap.
bool HoldsUserFiles(const QByteArray& fileSystemType, const QString& rootPath);

}  // namespace vdx
