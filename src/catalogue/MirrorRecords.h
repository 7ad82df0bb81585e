// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "catalogue/OriginalNames.h"
#include "catalogue/SectionDigest.h"
#include "common/Error.h"
#include "io/FileCommit.h"

#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vdx {

// What the program knows of one mirror beyond its lines in the catalogue.
// The catalogue's format has no room for it, so it lives in the store
// beside the catalogue (CatalogueStore.h), as JSON text; versions before
// kept it in a companion file ("NAME.bup.info", UTF-8 JSON), which the
// first change reads into the store. Texts are Unicode; empty or -1 means
// not known.
struct MirrorRecord {
    QString scanStarted;  // ISO 8601, UTC ("2026-12-16T09:10:28Z")
    QString scanEnded;
    QString scannedFolder;  // the folder or mount point walked
    QString filePattern;  // the file types recorded: "*.*", "*.mp3;*.flac"
    QString volumeMountPoint;  // where the volume was mounted then
    QString volumeLabel;
    QString volumeUuid;  // the file system's UUID
    QString fileSystemType;  // "ext4", "vfat", ...
    int64_t volumeTotalBytes = -1;
    int64_t volumeFreeBytes = -1;
    int64_t filesRecorded = -1;
    int64_t bytesRecorded = -1;
    int64_t foldersSkipped = -1;
    int64_t filesSkipped = -1;
    QString programVersion;
    // Typed by the user.
    QString note;
    QString location;  // where the drive is kept: "blue box, shelf 3"
    // The paths of the scan's entries that lost characters in the code page,
    // as the file system named them.
    OriginalNames originalNames;
    // Read with NamesRead::AsText: the list as the file holds it, to be
    // taken apart by the readers that use it.
    NameListText originalNamesText;
    // Of those in the file, the ones left out as malformed (not written).
    size_t malformedNames = 0;
    // Members a later version wrote that this one does not know; written
    // back as they were.
    QJsonObject otherMembers;

    bool scanned() const { return !scanStarted.isEmpty(); }
    // Nothing known: such a record is as good as none.
    bool empty() const;
};

// The records of a catalogue, keyed by mirror name (code-page bytes, as in
// the catalogue; sections that share a name share the record).
using MirrorRecords = std::map<std::string, MirrorRecord>;

// The original names of every mirror, for the readers of the catalogue
// (lists read as text share the file's bytes); the count of malformed ones
// is kept for a message.
OriginalNameIndex OriginalNamesOf(const MirrorRecords& records);

// The original names of a catalogue for a window that reads it again and
// again: read again only when the catalogue or its store changed (size,
// time or file) or another catalogue is asked for.
class OriginalNamesCache {
public:
    OriginalNameIndex& of(const std::filesystem::path& catalogue);

private:
    std::filesystem::path m_catalogue;
    std::string m_stamp;
    OriginalNameIndex m_index;
};

// "NAME.bup.info" beside "NAME.bup": where versions before kept records.
std::filesystem::path CompanionPath(const std::filesystem::path& catalogue);

// The records of a catalogue: for each name, the record of the section
// the mirror list shows (its first listed one), where the store holds one
// for that section as it is on disk (CatalogueStore.cpp). No store is no
// records and no problem. A store that cannot be trusted or read gives no
// records and a problem naming the file and the reason; the file is left
// as it is. Where there is no store yet, an older version's companion file
// is read instead.
struct LoadedRecords {
    MirrorRecords records;
    std::optional<Error> problem;
    // Names whose shown section the store holds no facts for, though it
    // holds some for a section of that name: the catalogue was changed by
    // another program, or the store is older than it.
    std::vector<std::string> unmatched;
    // The problem is a file of a later version, whole but not this one's to change.
    bool laterVersion = false;
};
// How a reading takes the original names, which are most of a large
// companion file: each checked and in originalNames, each list as its text
// in originalNamesText (which a reader takes apart when it uses it, see
// OriginalNamesOf), or none. NamesOnly is AsText for readers that want the
// names alone: nothing more is read when the store holds none. Records read
// without every name checked are for reading only, never to be written back.
enum class NamesRead { Every, AsText, NamesOnly, None };
// With digested, the catalogue's sections as a reading just now digested
// them (SectionDigest.h), which spares another.
LoadedRecords LoadMirrorRecords(const std::filesystem::path& catalogue, NamesRead names = NamesRead::Every,
                                const std::vector<SectionOnDisk>* digested = nullptr);
// The same from the companion file alone, as versions before kept it.
LoadedRecords LoadCompanionRecords(const std::filesystem::path& catalogue,
                                   NamesRead names = NamesRead::Every);

// Reads the records of the catalogue's shown sections, lets edit change
// them and writes them into the store, all or nothing, under the
// catalogue's lock (one change of the catalogue or its store at a time);
// the catalogue itself is not changed. A record for a name without a
// section cannot be kept and is left out. The store is not written when
// edit changes nothing. edit may run more than once, each time on the
// records as read, so it must only change what it is given. notice is told
// what the user should know though the change was made (a damaged store
// moved aside).
MaybeError ChangeMirrorRecords(const std::filesystem::path& catalogue,
                               const std::function<void(MirrorRecords&)>& edit,
                               const ChangeSettings& settings = {}, MaybeError* notice = nullptr);

// The JSON text of records, and back, as the companion file held them.
QByteArray MirrorRecordsToJson(const MirrorRecords& records);
Expected<MirrorRecords> MirrorRecordsFromJson(const QByteArray& json);
// One record as the store keeps it: compact JSON without its original
// names, which the store keeps apart; and back (what cannot be read is
// left out).
QByteArray MirrorRecordToJson(const MirrorRecord& record);
MirrorRecord MirrorRecordFromJson(std::string_view json);

}  // namespace vdx
