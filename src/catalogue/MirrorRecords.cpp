// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "catalogue/MirrorRecords.h"

#include "text/CodePage.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

#include <system_error>

namespace vdx {

namespace {

constexpr char kFormatName[] = "Vellumdex mirror records";
constexpr int kFormatVersion = 1;
// Records are a few hundred bytes a mirror: a larger file is not ours, and
// reading it whole must not exhaust memory.
constexpr qint64 kLargestCompanion = qint64(64) << 20;

// The record's members and their JSON names: one table for both directions.
struct TextMember {
    const char* name;
    QString MirrorRecord::*field;
};
struct NumberMember {
    const char* name;
    int64_t MirrorRecord::*field;
};
const TextMember kTextMembers[] = {
    {"scanStarted", &MirrorRecord::scanStarted},
    {"scanEnded", &MirrorRecord::scanEnded},
    {"scannedFolder", &MirrorRecord::scannedFolder},
    {"filePattern", &MirrorRecord::filePattern},
    {"volumeMountPoint", &MirrorRecord::volumeMountPoint},
    {"volumeLabel", &MirrorRecord::volumeLabel},
    {"volumeUuid", &MirrorRecord::volumeUuid},
    {"fileSystemType", &MirrorRecord::fileSystemType},
    {"programVersion", &MirrorRecord::programVersion},
    {"note", &MirrorRecord::note},
    {"location", &MirrorRecord::location},
};
const NumberMember kNumberMembers[] = {
    {"volumeTotalBytes", &MirrorRecord::volumeTotalBytes},
    {"volumeFreeBytes", &MirrorRecord::volumeFreeBytes},
    {"filesRecorded", &MirrorRecord::filesRecorded},
    {"bytesRecorded", &MirrorRecord::bytesRecorded},
    {"foldersSkipped", &MirrorRecord::foldersSkipped},
    {"filesSkipped", &MirrorRecord::filesSkipped},
};

constexpr char kOriginalNames[] = "originalNames";

QJsonObject RecordToJson(const MirrorRecord& record)
{
    QJsonObject object = record.otherMembers;
    for (const TextMember& member : kTextMembers)
        if (!(record.*member.field).isEmpty())
            object.insert(QLatin1String(member.name), record.*member.field);
    // JSON numbers are doubles: sizes up to 2^53 bytes stay exact.
    for (const NumberMember& member : kNumberMembers)
        if (record.*member.field >= 0)
            object.insert(QLatin1String(member.name), double(record.*member.field));
    if (!record.originalNames.empty())
        object.insert(QLatin1String(kOriginalNames), OriginalNamesToJson(record.originalNames));
    return object;
}

MirrorRecord RecordFromJson(QJsonObject object)
{
    MirrorRecord record;
    for (const TextMember& member : kTextMembers) {
        const QString name = QLatin1String(member.name);
        if (object.value(name).isString())
            record.*member.field = object.take(name).toString();
    }
    for (const NumberMember& member : kNumberMembers) {
        const QString name = QLatin1String(member.name);
        const double value = object.value(name).toDouble(-1);
        if (object.value(name).isDouble() && value >= 0 && value < 9.2e18)
            record.*member.field = int64_t(value);
        if (object.value(name).isDouble())
            object.remove(name);
    }
    if (object.contains(QLatin1String(kOriginalNames)))
        record.originalNames =
            OriginalNamesFromJson(object.take(QLatin1String(kOriginalNames)), record.malformedNames);
    record.otherMembers = object;
    return record;
}

Error CompanionProblem(const std::filesystem::path& companion, const QString& reason,
                       const char* action = "read")
{
    return {std::string("Cannot ") + action + " \"" + companion.string() + "\": " + reason.toStdString(),
            Error::Kind::Unreadable};
}

}  // namespace

bool MirrorRecord::empty() const
{
    return RecordToJson(*this).isEmpty();
}

OriginalNameIndex OriginalNamesOf(const MirrorRecords& records)
{
    OriginalNameIndex index;
    for (const auto& [name, record] : records) {
        index.add(name, record.originalNames);
        index.noteMalformed(record.malformedNames);
    }
    return index;
}

OriginalNameIndex OriginalNamesOf(MirrorRecords&& records)
{
    OriginalNameIndex index;
    for (auto& [name, record] : records) {
        index.add(name, std::move(record.originalNames));
        index.noteMalformed(record.malformedNames);
    }
    return index;
}

OriginalNameIndex& OriginalNamesCache::of(const std::filesystem::path& catalogue)
{
    const std::filesystem::path companion = CompanionPath(catalogue);
    std::error_code failed;
    std::string stamp;
    const auto size = std::filesystem::file_size(companion, failed);
    if (!failed) {
        const auto time = std::filesystem::last_write_time(companion, failed);
        stamp = std::to_string(size) + ' ' + std::to_string(time.time_since_epoch().count());
    }
    if (catalogue != m_catalogue || stamp != m_stamp) {
        m_catalogue = catalogue;
        m_stamp = stamp;
        m_index = stamp.empty() ? OriginalNameIndex() : OriginalNamesOf(LoadMirrorRecords(catalogue).records);
    }
    return m_index;
}

std::filesystem::path CompanionPath(const std::filesystem::path& catalogue)
{
    std::filesystem::path companion = catalogue;
    companion += ".info";
    return companion;
}

QByteArray MirrorRecordsToJson(const MirrorRecords& records)
{
    QJsonObject mirrors;
    for (const auto& [name, record] : records)
        mirrors.insert(DecodeCp1252(name), RecordToJson(record));
    QJsonObject top;
    top.insert(QStringLiteral("format"), QLatin1String(kFormatName));
    top.insert(QStringLiteral("version"), kFormatVersion);
    top.insert(QStringLiteral("mirrors"), mirrors);
    return QJsonDocument(top).toJson(QJsonDocument::Indented);
}

namespace {

// laterVersion (when given) tells a file of a later version, which is whole
// but not this version's to rewrite.
Expected<MirrorRecords> ParseRecords(const QByteArray& json, bool* laterVersion)
{
    QJsonParseError parsing{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &parsing);
    if (parsing.error != QJsonParseError::NoError)
        return Error{parsing.errorString().toStdString() + " at byte " + std::to_string(parsing.offset)};
    const QJsonObject top = document.object();
    if (!document.isObject() || top.value(QStringLiteral("format")).toString() != QLatin1String(kFormatName))
        return Error{"not a file of mirror records"};
    if (const int version = top.value(QStringLiteral("version")).toInt(); version > kFormatVersion) {
        if (laterVersion)
            *laterVersion = true;
        return Error{"written by a later version (format " + std::to_string(version) + ")"};
    }
    if (!top.value(QStringLiteral("mirrors")).isObject())
        return Error{"no \"mirrors\" object"};
    MirrorRecords records;
    const QJsonObject mirrors = top.value(QStringLiteral("mirrors")).toObject();
    for (auto member = mirrors.begin(); member != mirrors.end(); ++member) {
        if (!member.value().isObject())
            return Error{"the record of \"" + member.key().toStdString() + "\" is not an object"};
        records[EncodeCp1252(member.key())] = RecordFromJson(member.value().toObject());
    }
    return records;
}

}  // namespace

Expected<MirrorRecords> MirrorRecordsFromJson(const QByteArray& json)
{
    return ParseRecords(json, nullptr);
}

LoadedRecords LoadMirrorRecords(const std::filesystem::path& catalogue)
{
    const std::filesystem::path companion = CompanionPath(catalogue);
    QFile file(QFile::decodeName(companion.c_str()));
    if (!file.open(QIODevice::ReadOnly)) {
        std::error_code ignored;
        if (!std::filesystem::exists(companion, ignored))
            return {};
        return {{}, CompanionProblem(companion, file.errorString())};
    }
    if (file.size() > kLargestCompanion)
        return {{}, CompanionProblem(companion, QStringLiteral("larger than any file of mirror records"))};
    const QByteArray json = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {{}, CompanionProblem(companion, file.errorString())};
    Expected<MirrorRecords> records = MirrorRecordsFromJson(json);
    if (!records)
        return {{}, CompanionProblem(companion, QString::fromStdString(records.error().message))};
    return {std::move(*records), std::nullopt};
}

MaybeError ChangeMirrorRecords(const std::filesystem::path& catalogue,
                               const std::function<void(MirrorRecords&)>& edit,
                               const ChangeSettings& settings)
{
    FileChange change;
    change.target = CompanionPath(catalogue);
    change.readsOldContent = true;
    change.settings = settings;
    MirrorRecords records;
    bool edited = false;
    // Under the change's lock: the old records, edited. The file is left as
    // it is when the edit changes nothing.
    auto decide = [&](LineReader& oldContent) -> Expected<bool> {
        QByteArray json;
        std::string_view block;
        while (oldContent.nextBlock(block)) {
            json.append(block.data(), qsizetype(block.size()));
            if (json.size() > kLargestCompanion)
                break;
        }
        if (oldContent.error())
            return *oldContent.error();
        records.clear();
        edited = true;
        bool laterVersion = false;
        Expected<MirrorRecords> old = ParseRecords(json, &laterVersion);
        if (laterVersion)
            return CompanionProblem(change.target, QString::fromStdString(old.error().message), "change");
        // One that cannot be parsed is replaced, as the user was told when
        // the catalogue was opened.
        if (!old || json.size() > kLargestCompanion) {
            edit(records);
            return true;
        }
        records = std::move(*old);
        const QByteArray before = MirrorRecordsToJson(records);
        edit(records);
        return MirrorRecordsToJson(records) != before;
    };
    auto write = [&](LineReader*, LineWriter& out) -> MaybeError {
        if (!edited) {  // there was no companion file
            records.clear();
            edit(records);
        }
        out.write(MirrorRecordsToJson(records).toStdString());
        return std::nullopt;
    };
    std::error_code ignored;
    if (!std::filesystem::exists(change.target, ignored)) {
        // A catalogue without records that gains none gets no companion file.
        MirrorRecords none;
        edit(none);
        if (none.empty())
            return std::nullopt;
    }
    Expected<bool> changed = CommitFileChange(change, write, decide);
    return changed ? MaybeError() : MaybeError(changed.error());
}

}  // namespace vdx
