// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "catalogue/MirrorRecords.h"
#include "lang/TextIds.h"
#include "lang/TextTable.h"

#include <QByteArray>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <utility>

namespace vdx::testing {

// Short labels for the record's texts, so expectations stay readable.
inline void SetRecordTexts(TextTable& texts)
{
    // In the two patterns the order of the numbers matters: "%1 (%2 bytes)" takes the rounded size
    // and then the exact one, and the scan line takes mirror name, date and volume.
    const std::pair<TextId, const char*> table[] = {
        {kTextRecordScanned, "Scanned"},
        {kTextRecordFolder, "Folder"},
        {kTextRecordFilePattern, "Types"},
        {kTextRecordVolumeLabel, "Label"},
        {kTextRecordMountPoint, "Mount"},
        {kTextRecordUuid, "UUID"},
        {kTextRecordFileSystem, "FS"},
        {kTextRecordVolumeSize, "Size"},
        {kTextRecordFreeSpace, "Free"},
        {kTextRecordFiles, "Files"},
        {kTextRecordBytes, "Bytes"},
        {kTextRecordFoldersSkipped, "Folders skipped"},
        {kTextRecordFilesSkipped, "Files skipped"},
        {kTextRecordProgramVersion, "Version"},
        {kTextRecordMissing, "not recorded"},
        {kTextRecordUnknown, "unknown"},
        {kTextRecordSizeWithBytes, "%1 (%2 bytes)"},
        {kTextRecordScanLine, "%1: scanned %2, volume %3"},
        {kTextMirrorInfoNeedsMirror, "Select a mirror."},
        {kTextRecordNotSaved, "Not saved."},
    };
    for (const auto& [id, text] : table)
        texts.setText(id, text);
}

// A record with every scan fact, scanned 16 Dec 2026 from 09:10:28 UTC.
inline MirrorRecord FullRecord()
{
    // Expectations in several tests spell these values out, so a change here has to be made there
    // too.
    MirrorRecord record;
    record.scanStarted = QStringLiteral("2026-12-16T09:10:28Z");
    record.scanEnded = QStringLiteral("2026-12-16T09:12:05Z");
    record.scannedFolder = QStringLiteral("/media/holiday");
    record.filePattern = QStringLiteral("*.*");
    record.volumeMountPoint = QStringLiteral("/media/holiday");
    record.volumeLabel = QStringLiteral("HOLIDAY");
    record.volumeUuid = QStringLiteral("1234-ABCD");
    record.fileSystemType = QStringLiteral("vfat");
    record.volumeTotalBytes = 1610612736;  // 1.5 GB
    record.volumeFreeBytes = 524288;  // 512 KB
    record.filesRecorded = 12345;
    record.bytesRecorded = 1000;
    // Set although it is zero: a fact left unset is shown as "unknown", not as "0".
    record.foldersSkipped = 0;
    record.filesSkipped = 2;
    record.programVersion = QStringLiteral("1.2.3");
    return record;
}

// The local time zone set to zone (a TZ value) while it lives.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone)
    {
        // Copied into a string at once, because setenv() may invalidate the pointer that getenv()
        // returned.
        if (const char* old = std::getenv("TZ"))
            m_saved = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // TZ belongs to the whole process, so nested scopes must end in reverse order. tzset() makes
    // the C library take up the restored value.
    ~ScopedTimeZone()
    {
        if (m_saved)
            ::setenv("TZ", m_saved->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    // A copy would restore the old zone a second time, perhaps in the middle of another scope.
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    // Empty when TZ was not set at all. That differs from a TZ set to an empty string, so the
    // destructor unsets it in one case and writes it back in the other.
    std::optional<std::string> m_saved;
};

}  // namespace vdx::testing
