#pragma once

#include "catalogue/MirrorRecords.h"
#include "platform/DriveList.h"

#include <QString>

#include <optional>
#include <vector>

namespace vdx {

// The mounted volume that a mirror was scanned from: the one with the
// file system UUID the record names, else the one with its label and total
// size (both known). None when the record names no volume.
std::optional<VolumeFacts> MountedVolumeOf(const MirrorRecord& record, const std::vector<Drive>& drives);

// Where the folder the mirror was scanned from is now: on its volume,
// wherever that is mounted today, or the folder itself when it is there.
// Empty when neither can be found.
QString MirrorRootNow(const MirrorRecord& record, const std::vector<Drive>& drives);

}  // namespace vdx
