// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "catalogue/MirrorRecords.h"
#include "platform/DriveList.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace vdx {

// The mounted volume that a mirror was scanned from. Where both the record
// and a volume know their file system UUID, it alone decides; else the
// label and the total size must both be known and agree. None when the
// record names no volume.
std::optional<VolumeFacts> MountedVolumeOf(const MirrorRecord& record, const std::vector<Drive>& drives);

// Where the folder the mirror was scanned from is now: on its volume,
// wherever that is mounted today. A record that names no volume falls back
// on the folder itself when it is there; one that names a volume that is
// not mounted does not, since whatever is at that path now is another
// volume's. Empty when the folder cannot be found.
QString MirrorRootNow(const MirrorRecord& record, const std::vector<Drive>& drives);

struct MountedMirror {
    std::string name;  // code-page bytes
    QString mountPoint;  // of its volume now
    QString rootNow;  // MirrorRootNow; empty when the folder is gone
};

// The mirrors among names whose volume is mounted now, in the order of
// names, each name once.
std::vector<MountedMirror> MountedMirrors(const std::vector<std::string>& names, const MirrorRecords& records,
                                          const std::vector<Drive>& drives);

}  // namespace vdx
