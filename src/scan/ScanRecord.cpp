// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "scan/ScanRecord.h"

#include "platform/DriveList.h"

namespace vdx {

// Turns the outcome of a finished scan into what the catalogue keeps about it. FactsOfScan calls
// RecordOfScan, which carries a few fields over from the earlier record and fills the others from
// the scan, a query of the volume under its root and the program version. Times become UTC text in
// ISO form, and an invalid time becomes an empty string.
QString IsoUtc(const QDateTime& time)
{
    return time.isValid() ? time.toUTC().toString(Qt::ISODate) : QString();
}

MirrorRecord RecordOfScan(const ScanFacts& facts, const MirrorRecord& previous)
{
    MirrorRecord record;
    record.note = previous.note;
    record.location = previous.location;
    record.otherMembers = previous.otherMembers;
    record.scanStarted = IsoUtc(facts.started);
    record.scanEnded = IsoUtc(facts.ended);
    const QString root = QString::fromStdString(facts.root.string());
    record.scannedFolder = root;
    record.filePattern = facts.filePattern;
    const VolumeFacts volume = VolumeFactsOf(root);
    record.volumeMountPoint = volume.mountPoint;
    record.volumeLabel = volume.label;
    record.volumeUuid = volume.uuid;
    record.fileSystemType = volume.fileSystemType;
    record.volumeTotalBytes = volume.totalBytes;
    record.volumeFreeBytes = volume.freeBytes;
    record.filesRecorded = int64_t(facts.counts.recorded);
    record.bytesRecorded = int64_t(facts.counts.bytes);
    record.foldersSkipped = int64_t(facts.counts.skippedFolders);
    // The skipped count includes folders, so they are taken off: 5 skipped with 2 folders gives 3
    // files.
    record.filesSkipped = int64_t(facts.counts.skipped - facts.counts.skippedFolders);
    record.programVersion = QStringLiteral(VELLUMDEX_VERSION);
    record.originalNames = facts.originalNames;
    return record;
}

NewSectionFacts FactsOfScan(const ScanFacts& facts, const SectionFacts* previous)
{
    NewSectionFacts section;
    section.record = RecordOfScan(facts, previous ? previous->record : MirrorRecord());
    section.fullName = facts.fullName;
    // A scan that brings no full name keeps the earlier section's. With previous null the name
    // stays empty.
    if (section.fullName.empty() && previous)
        section.fullName = previous->fullName;
    section.times = facts.times;
    return section;
}

}  // namespace vdx
