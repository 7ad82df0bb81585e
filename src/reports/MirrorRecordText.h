// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "catalogue/MirrorRecords.h"
#include "lang/TextTable.h"

#include <QLocale>
#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vdx {

// One fact of a mirror's record in the language's words.
struct RecordLine {
    QString label;  // empty for the line that says there is no record
    QString value;

    bool operator==(const RecordLine& other) const { return label == other.label && value == other.value; }
};

// The scan facts of a record, a labelled line each in a fixed order: dates
// in local time, sizes in units people read with the exact bytes, counts
// grouped as the locale groups them, "unknown" for a fact the record lacks.
// Without a record, or with one that holds no scan fact (only a note or a
// location), a single unlabelled "not recorded" line.
std::vector<RecordLine> MirrorRecordLines(const MirrorRecord* record, const TextTable& texts,
                                          const QLocale& locale = QLocale());

// "label: value" a line, joined by line feeds.
QString RecordLinesText(const std::vector<RecordLine>& lines);

// An ISO 8601 time in the locale's short form, in local time; text that is
// no such time is returned as it is.
QString LocalTimeText(const QString& isoTime, const QLocale& locale);

// "1.5 GB (1,610,612,736 bytes)", in units of 1,024; below a kilobyte only
// the bytes.
QString SizeText(int64_t bytes, const TextTable& texts, const QLocale& locale);

// The statistics line of a mirror (name in code-page bytes): its scan date
// and its volume (label, else mount point). Nothing when the record knows
// neither.
std::optional<QString> RecordedScanLine(std::string_view mirrorName, const MirrorRecord& record,
                                        const TextTable& texts, const QLocale& locale = QLocale());

}  // namespace vdx
