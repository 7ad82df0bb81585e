// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "catalogue/MirrorRecords.h"

#include "catalogue/CatalogueStore.h"
#include "io/FileBytes.h"
#include "text/CodePage.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

namespace vdx {

namespace {

constexpr char kFormatName[] = "Vellumdex mirror records";
constexpr int kFormatVersion = 1;
// Records are a few hundred bytes a mirror and original names a hundred
// a file: a larger file is not ours, and reading it whole must not exhaust
// memory.
constexpr qint64 kLargestCompanion = qint64(1) << 30;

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

// The original-name lists are most of a large companion file, and Qt's
// reader would turn each into UTF-16 and back. They are cut out before the
// rest is parsed, each replaced by a mark with its number, and read from
// the file's own bytes.
constexpr char kCutMark[] = "\\u0001";

struct CutNameLists {
    QByteArray rest;
    std::vector<std::string_view> lists;  // the JSON strings' bodies, into the file's bytes
};

// The index of the quote that ends the JSON string whose body starts at
// from, or npos.
size_t StringEnd(std::string_view json, size_t from)
{
    for (size_t at = json.find('"', from); at != std::string_view::npos; at = json.find('"', at + 1)) {
        size_t backslashes = 0;
        while (at - backslashes > from && json[at - backslashes - 1] == '\\')
            ++backslashes;
        if (backslashes % 2 == 0)
            return at;
    }
    return std::string_view::npos;
}

size_t SkipSpace(std::string_view json, size_t at)
{
    while (at < json.size() && (json[at] == ' ' || json[at] == '\t' || json[at] == '\n' || json[at] == '\r'))
        ++at;
    return at;
}

// Nothing when the file has no lists to cut, or holds what a mark could be
// taken for: Qt's reader then reads it all and tells what is wrong. A list
// with an escape is left to Qt's reader too. What a list holds is checked
// name by name where it is read (see MirrorNames).
std::optional<CutNameLists> CutOutNameLists(std::string_view json)
{
    CutNameLists cut;
    size_t copiedTo = 0;
    // What is not cut is copied; a cut list holds no "\\", so no mark.
    bool markSeen = false;
    const auto copyUpTo = [&](size_t end) {
        const std::string_view kept = json.substr(copiedTo, end - copiedTo);
        markSeen = markSeen || kept.find(kCutMark) != std::string_view::npos;
        cut.rest.append(kept.data(), qsizetype(kept.size()));
    };
    for (size_t at = 0;;) {
        const size_t open = json.find('"', at);
        if (open == std::string_view::npos)
            break;
        const size_t close = StringEnd(json, open + 1);
        if (close == std::string_view::npos)
            return std::nullopt;
        at = close + 1;
        if (json.substr(open + 1, close - open - 1) != kOriginalNames)
            continue;
        const size_t colon = SkipSpace(json, at);
        if (colon >= json.size() || json[colon] != ':')
            continue;
        const size_t valueOpen = SkipSpace(json, colon + 1);
        if (valueOpen >= json.size() || json[valueOpen] != '"')
            continue;
        const size_t valueClose = StringEnd(json, valueOpen + 1);
        if (valueClose == std::string_view::npos)
            return std::nullopt;
        const std::string_view list = json.substr(valueOpen + 1, valueClose - valueOpen - 1);
        at = valueClose + 1;
        if (list.find('\\') != std::string_view::npos)
            continue;
        copyUpTo(valueOpen);
        cut.rest.append('"')
            .append(kCutMark)
            .append(QByteArray::number(qulonglong(cut.lists.size())))
            .append('"');
        cut.lists.push_back(list);
        copiedTo = valueClose + 1;
    }
    if (cut.lists.empty())
        return std::nullopt;
    copyUpTo(json.size());
    if (markSeen)
        return std::nullopt;
    return cut;
}

// How a reading takes the names, and what keeps cut lists alive.
struct NamesReading {
    NamesRead names = NamesRead::Every;
    std::shared_ptr<const void> owner;  // the bytes cut lists point into
};

// cutSeen counts the marks met as a record's name list.
MirrorRecord RecordFromJson(QJsonObject object, const std::vector<std::string_view>& cutLists,
                            const NamesReading& reading, size_t& cutSeen)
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
    const QJsonValue names = object.take(QLatin1String(kOriginalNames));
    const QString text = names.toString();
    bool marked = false;
    const size_t cut = text.startsWith(QChar(1)) ? text.mid(1).toULongLong(&marked) : 0;
    marked = marked && cut < cutLists.size();
    cutSeen += marked ? 1 : 0;
    if (reading.names == NamesRead::AsText && marked) {
        record.originalNamesText = {reading.owner, cutLists[cut]};
    } else if (reading.names == NamesRead::AsText && names.isString()) {
        auto bytes = std::make_shared<const QByteArray>(text.toUtf8());
        const std::string_view list(bytes->constData(), size_t(bytes->size()));
        record.originalNamesText = {std::move(bytes), list};
    } else if (reading.names != NamesRead::None) {
        if (marked)
            record.originalNames = OriginalNamesFromUtf8(cutLists[cut], record.malformedNames);
        else if (!names.isUndefined())
            record.originalNames = OriginalNamesFromJson(names, record.malformedNames);
    }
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
        if (record.originalNamesText.empty())
            index.add(name, record.originalNames);
        else
            index.add(name, record.originalNamesText);
        index.noteMalformed(record.malformedNames);
    }
    return index;
}

OriginalNameIndex& OriginalNamesCache::of(const std::filesystem::path& catalogue)
{
    // The names depend on the store and on the catalogue's sections.
    const std::string stamp = RecordsStamp(catalogue);
    if (catalogue != m_catalogue || stamp != m_stamp) {
        m_catalogue = catalogue;
        m_stamp = stamp;
        m_index = OriginalNamesOf(LoadMirrorRecords(catalogue, NamesRead::NamesOnly).records);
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
Expected<MirrorRecords> ParseRecords(std::string_view bytes, bool* laterVersion,
                                     const NamesReading& reading = {}, bool cutNameLists = true)
{
    const std::optional<CutNameLists> cut = cutNameLists ? CutOutNameLists(bytes) : std::nullopt;
    const QByteArray json = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
    QJsonParseError parsing{};
    QJsonDocument document = QJsonDocument::fromJson(cut ? cut->rest : json, &parsing);
    if (cut && parsing.error != QJsonParseError::NoError)  // the error's place is told in the whole file
        document = QJsonDocument::fromJson(json, &parsing);
    if (parsing.error != QJsonParseError::NoError)
        return Error{parsing.errorString().toStdString() + " at byte " + std::to_string(parsing.offset)};
    const std::vector<std::string_view> noLists;
    size_t cutSeen = 0;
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
        records[EncodeCp1252(member.key())] =
            RecordFromJson(member.value().toObject(), cut ? cut->lists : noLists, reading, cutSeen);
    }
    // A list cut from anywhere else (a member this version does not know,
    // kept as it is) must not come back as its mark: read the whole file.
    if (cut && cutSeen != cut->lists.size())
        return ParseRecords(bytes, laterVersion, reading, false);
    return records;
}

}  // namespace

Expected<MirrorRecords> MirrorRecordsFromJson(const QByteArray& json)
{
    return ParseRecords({json.constData(), size_t(json.size())}, nullptr);
}

LoadedRecords LoadCompanionRecords(const std::filesystem::path& catalogue, NamesRead names)
{
    const std::filesystem::path companion = CompanionPath(catalogue);
    const FileBytes::Read read = FileBytes::Of(companion, kLargestCompanion);
    if (read.missing)
        return {};
    if (read.tooLarge)
        return {{},
                CompanionProblem(companion, QStringLiteral("larger than any file of mirror records")),
                {},
                false};
    if (!read.file)
        return {{}, CompanionProblem(companion, read.reason), {}, false};
    bool laterVersion = false;
    const NamesRead reading = names == NamesRead::NamesOnly ? NamesRead::AsText : names;
    Expected<MirrorRecords> records = ParseRecords(read.file->bytes(), &laterVersion, {reading, read.file});
    if (!records)
        return {{},
                CompanionProblem(companion, QString::fromStdString(records.error().message)),
                {},
                laterVersion};
    return {std::move(*records), std::nullopt, {}, false};
}

QByteArray MirrorRecordToJson(const MirrorRecord& record)
{
    MirrorRecord withoutNames = record;
    withoutNames.originalNames.clear();
    return QJsonDocument(RecordToJson(withoutNames)).toJson(QJsonDocument::Compact);
}

MirrorRecord MirrorRecordFromJson(std::string_view json)
{
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(json.data(), qsizetype(json.size())));
    size_t cutSeen = 0;
    MirrorRecord record = RecordFromJson(document.object(), {}, {NamesRead::None, nullptr}, cutSeen);
    return record;
}

}  // namespace vdx
