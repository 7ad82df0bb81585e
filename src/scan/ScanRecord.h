// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "catalogue/MirrorRecords.h"
#include "scan/DirExplorer.h"

#include <QDateTime>

#include <filesystem>
#include <string>

namespace vdx {

// What a finished scan tells about its mirror.
struct ScanFacts {
    std::filesystem::path root;  // the folder walked
    QString filePattern;  // as the user gave it
    QDateTime started;
    QDateTime ended;
    ScanCounts counts;
    OriginalNames originalNames;  // the entries whose path lost characters
};

// The record of a mirror just scanned: the scan's facts, the facts of the
// volume that holds its root and this program's version. The user's note
// and location, and members unknown here, come from previous, the record
// the name had before.
MirrorRecord RecordOfScan(const ScanFacts& facts, const MirrorRecord& previous = {});

// Writes the record of a mirror just scanned into the catalogue's companion
// file, keeping the name's note and location.
MaybeError RecordScannedMirror(const std::filesystem::path& catalogue, const std::string& mirrorName,
                               const ScanFacts& facts, const ChangeSettings& settings = {});

// "2026-12-16T09:10:28Z"
QString IsoUtc(const QDateTime& time);

}  // namespace vdx
