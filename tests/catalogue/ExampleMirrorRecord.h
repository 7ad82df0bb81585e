// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "catalogue/MirrorRecords.h"

namespace vdx {

// A record with every member known; its note holds what a line of text
// cannot: a line break, a backslash and a tab.
inline MirrorRecord ExampleMirrorRecord()
{
    MirrorRecord record;
    record.scanStarted = QStringLiteral("2026-12-16T09:10:28Z");
    record.scanEnded = QStringLiteral("2026-12-16T09:11:02Z");
    record.scannedFolder = QStringLiteral("/media/usb");
    record.filePattern = QStringLiteral("*.mp3;*.flac");
    record.volumeMountPoint = QStringLiteral("/media/usb");
    record.volumeLabel = QStringLiteral("HOLIDAY");
    record.volumeUuid = QStringLiteral("1234-ABCD");
    record.fileSystemType = QStringLiteral("vfat");
    record.volumeTotalBytes = int64_t(1) << 40;
    record.volumeFreeBytes = 0;
    record.filesRecorded = 3;
    record.bytesRecorded = 4194304;
    record.foldersSkipped = 1;
    record.filesSkipped = 2;
    record.programVersion = QStringLiteral("1.2.3");
    record.note = QStringLiteral("Ålands bilder\n\"two\" lines\\tab\t");
    record.location = QStringLiteral("blue box, shelf 3");
    return record;
}

}  // namespace vdx
