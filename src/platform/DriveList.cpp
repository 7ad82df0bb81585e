// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/DriveList.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>
#include <string_view>

namespace vdx {

namespace {

// Lists the places a user can scan: the mounted volumes that pass HoldsUserFiles, then the home
// folder. Each entry carries facts that FactsOf reads from QStorageInfo, with the UUID looked up
// among udev's links. File systems of the types below are turned away wherever they are mounted.
constexpr std::string_view kPseudoFileSystems[] = {
    "autofs",   "binfmt_misc", "bpf",        "cgroup",    "cgroup2", "configfs", "debugfs", "devpts",
    "devtmpfs", "efivarfs",    "fusectl",    "hugetlbfs", "mqueue",  "nsfs",     "proc",    "pstore",
    "ramfs",    "rpc_pipefs",  "securityfs", "selinuxfs", "sysfs",   "tmpfs",    "tracefs",
};

// The added slash keeps "/devel" from counting as below "/dev".
bool IsBelow(const QString& path, const QString& folder)
{
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

// The UUID udev gives the file system on device, from the links in
// /dev/disk/by-uuid; empty for file systems without one (network, tmpfs).
QString UuidOfDevice(const QByteArray& device)
{
    if (!device.startsWith("/dev/"))
        return {};
    // Both sides are compared as real paths, because a device may itself be named by a link, as
    // those in /dev/mapper often are.
    const QString devicePath = QFileInfo(QString::fromLocal8Bit(device)).canonicalFilePath();
    if (devicePath.isEmpty())
        return {};
    const QDir links(QStringLiteral("/dev/disk/by-uuid"));
    // Without QDir::System, links that lead to device nodes would be left out.
    for (const QFileInfo& link : links.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
        if (link.canonicalFilePath() == devicePath)
            return link.fileName();
    return {};
}

VolumeFacts FactsOf(const QStorageInfo& volume)
{
    VolumeFacts facts;
    if (!volume.isValid())
        return facts;
    facts.mountPoint = volume.rootPath();
    facts.label = volume.name();
    facts.uuid = UuidOfDevice(volume.device());
    facts.fileSystemType = QString::fromLatin1(volume.fileSystemType());
    // A volume that is not ready keeps -1 for both sizes, meaning unknown.
    if (volume.isReady()) {
        facts.totalBytes = volume.bytesTotal();
        facts.freeBytes = volume.bytesFree();
    }
    return facts;
}

}  // namespace

VolumeFacts VolumeFactsOf(const QString& path)
{
    return FactsOf(QStorageInfo(path));
}

// The order of the tests decides: /run/media must be accepted before /run is refused. An ext4
// volume at /run/media/stick passes and one at /run/other does not, while a tmpfs fails at either
// place.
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
        // A volume labelled "Photos" at /media/usb shows as "Photos (/media/usb)".
        drives.push_back({volume.rootPath(),
                          label.isEmpty()
                              ? volume.rootPath()
                              : label + QStringLiteral(" (") + volume.rootPath() + QLatin1Char(')'),
                          volume.isValid() && volume.isReady(), DriveKind::Volume, FactsOf(volume)});
    }
    const QString home = QDir::homePath();
    // Added even when the volume that holds it is already in the list.
    drives.push_back({home, home, QDir(home).isReadable(), DriveKind::HomeFolder, VolumeFactsOf(home)});
    return drives;
}

}  // namespace vdx
