// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/MirrorRecordText.h"

#include "lang/TextIds.h"
#include "text/CodePage.h"

#include <QDateTime>

namespace vdx {

namespace {

// How FactValue() turns a fact into text: Text as it stands, Count as a number grouped by the
// locale, Size through SizeText(). It also decides which of the two member pointers in Fact is
// read.
enum class Shown { Text, Count, Size };

// The facts after the scan times, in the order they are shown.
struct Fact {
    TextId label;
    Shown shown;
    // Set for Shown::Text and null for the other kinds; number is the reverse. FactValue() follows
    // the pointer that shown selects without testing it, so a new row must pair the two correctly.
    QString MirrorRecord::*text;
    int64_t MirrorRecord::*number;
};
const Fact kFacts[] = {
    {kTextRecordFolder, Shown::Text, &MirrorRecord::scannedFolder, nullptr},
    {kTextRecordFilePattern, Shown::Text, &MirrorRecord::filePattern, nullptr},
    {kTextRecordVolumeLabel, Shown::Text, &MirrorRecord::volumeLabel, nullptr},
    {kTextRecordMountPoint, Shown::Text, &MirrorRecord::volumeMountPoint, nullptr},
    {kTextRecordUuid, Shown::Text, &MirrorRecord::volumeUuid, nullptr},
    {kTextRecordFileSystem, Shown::Text, &MirrorRecord::fileSystemType, nullptr},
    {kTextRecordVolumeSize, Shown::Size, nullptr, &MirrorRecord::volumeTotalBytes},
    {kTextRecordFreeSpace, Shown::Size, nullptr, &MirrorRecord::volumeFreeBytes},
    {kTextRecordFiles, Shown::Count, nullptr, &MirrorRecord::filesRecorded},
    {kTextRecordBytes, Shown::Size, nullptr, &MirrorRecord::bytesRecorded},
    {kTextRecordFoldersSkipped, Shown::Count, nullptr, &MirrorRecord::foldersSkipped},
    {kTextRecordFilesSkipped, Shown::Count, nullptr, &MirrorRecord::filesSkipped},
    {kTextRecordProgramVersion, Shown::Text, &MirrorRecord::programVersion, nullptr},
};

// The language table holds code-page bytes, so its texts pass through here before they are joined
// with Qt strings.
QString Text(const TextTable& texts, TextId id)
{
    return DecodeCp1252(texts.text(id));
}

// The fact as shown; empty when the record lacks it.
QString FactValue(const Fact& fact, const MirrorRecord& record, const TextTable& texts, const QLocale& locale)
{
    if (fact.shown == Shown::Text)
        return record.*fact.text;
    const int64_t number = record.*fact.number;
    // A negative number marks a fact the record lacks, while zero is a real value: -1 gives an
    // empty text, shown as unknown, and 0 files gives "0".
    if (number < 0)
        return {};
    return fact.shown == Shown::Size ? SizeText(number, texts, locale) : locale.toString(qlonglong(number));
}

// Start and end of the scan: "start – end", or the one that is known.
QString ScanTimes(const MirrorRecord& record, const QLocale& locale)
{
    // Collecting only the known times keeps the dash out when one is missing; with neither, the
    // result is empty and the line says unknown.
    QStringList known;
    for (const QString& time : {record.scanStarted, record.scanEnded})
        if (!time.isEmpty())
            known.append(LocalTimeText(time, locale));
    return known.join(QStringLiteral(" \u2013 "));
}

}  // namespace

QString LocalTimeText(const QString& isoTime, const QLocale& locale)
{
    const QDateTime time = QDateTime::fromString(isoTime, Qt::ISODate);
    if (!time.isValid())
        return isoTime;
    // A time with an offset is converted: 12:00 marked Z shows as 13:00 where local time is one
    // hour ahead of UTC. A time without one is read as local already.
    return locale.toString(time.toLocalTime(), QLocale::ShortFormat);
}

QString SizeText(int64_t bytes, const TextTable& texts, const QLocale& locale)
{
    QString units = locale.formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
    // Below 1,024 the units text is already the exact number of bytes, so adding them would say it
    // twice. From 1,024 up the rounding hides them: 1,536 is 1.5 in the next unit.
    if (bytes < 1024)
        return units;
    return Text(texts, kTextRecordSizeWithBytes).arg(units, locale.toString(qlonglong(bytes)));
}

std::vector<RecordLine> MirrorRecordLines(const MirrorRecord* record, const TextTable& texts,
                                          const QLocale& locale)
{
    if (!record)
        return {{QString(), Text(texts, kTextRecordMissing)}};
    std::vector<RecordLine> lines;
    bool anyKnown = false;
    auto add = [&](TextId label, const QString& value) {
        // Tested on the value itself, before the word for unknown takes its place; otherwise every
        // record would seem to hold a fact.
        anyKnown = anyKnown || !value.isEmpty();
        lines.push_back({Text(texts, label), value.isEmpty() ? Text(texts, kTextRecordUnknown) : value});
    };
    add(kTextRecordScanned, ScanTimes(*record, locale));
    for (const Fact& fact : kFacts)
        add(fact.label, FactValue(fact, *record, texts, locale));
    // A record with only a note or location gets here with nothing but unknown lines, which are
    // dropped for the same single line as no record.
    if (!anyKnown)
        return {{QString(), Text(texts, kTextRecordMissing)}};
    return lines;
}

QString RecordLinesText(const std::vector<RecordLine>& lines)
{
    QStringList text;
    for (const RecordLine& line : lines)
        text.append(line.label.isEmpty() ? line.value : line.label + QStringLiteral(": ") + line.value);
    return text.join(QLatin1Char('\n'));
}

std::optional<QString> RecordedScanLine(std::string_view mirrorName, const MirrorRecord& record,
                                        const TextTable& texts, const QLocale& locale)
{
    const QString volume = record.volumeLabel.isEmpty() ? record.volumeMountPoint : record.volumeLabel;
    // One known fact is enough for a line: a scan without a volume gets the word for unknown in
    // the volume's place.
    if (!record.scanned() && volume.isEmpty())
        return std::nullopt;
    const QString unknown = Text(texts, kTextRecordUnknown);
    // arg() with several values replaces them in one pass, so a name
    // holding "%2" stays as it is.
    return Text(texts, kTextRecordScanLine)
        .arg(DecodeCp1252(mirrorName), record.scanned() ? LocalTimeText(record.scanStarted, locale) : unknown,
             volume.isEmpty() ? unknown : volume);
}

}  // namespace vdx
