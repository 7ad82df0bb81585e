// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "catalogue/CatalogueStore.h"
#include "catalogue/MirrorRecords.h"
#include "scan/DirExplorer.h"

#include <QDateTime>

#include <filesystem>
#include <string>
#include <vector>

namespace vdx {

// What a finished scan tells about its mirror.
struct ScanFacts {
    std::filesystem::path root;  // the folder walked
    QString filePattern;  // as the user gave it
    QDateTime started;
    QDateTime ended;
    ScanCounts counts;
    OriginalNames originalNames;  // the entries whose path lost characters
    std::vector<int64_t> times;  // each entry's modification time, in order
    std::string fullName;  // the mirror's name as typed, where the code page lost characters
};

// The record of a mirror just scanned: the scan's facts, the facts of the
// volume that holds its root and this program's version. The user's note
// and location, and members unknown here, come from previous, the record
// the name had before.
MirrorRecord RecordOfScan(const ScanFacts& facts, const MirrorRecord& previous = {});

// What the store keeps of a section just scanned: its record (the note and
// location of previous, the facts its name's shown section had), original
// names and times.
NewSectionFacts FactsOfScan(const ScanFacts& facts, const SectionFacts* previous);

// "2026-12-16T09:10:28Z"
QString IsoUtc(const QDateTime& time);

}  // namespace vdx
