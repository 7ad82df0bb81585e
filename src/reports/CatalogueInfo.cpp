// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/CatalogueInfo.h"

#include "catalogue/CatalogueFormat.h"
#include "io/LineBlock.h"
#include "io/LineReader.h"
#include "lang/MessageText.h"
#include "lang/TextIds.h"
#include "reports/MirrorRecordText.h"
#include "text/CodePage.h"
#include "text/NumberText.h"

#include <algorithm>
#include <charconv>
#include <set>

namespace vdx {

// Builds the statistics text of a catalogue in one pass, sorting each line into magic line, end
// line, mirror header or file entry. GatherCatalogueInfo comes first: it fills the counts, the
// names and the report. The two Add functions then walk the gathered names and append their own
// blocks to that report, in whichever order they are called. The number must fill the whole field,
// so "12a" fails although bytes may already hold 12; look at the result before using bytes.
bool ReadEntrySize(std::string_view sizeField, int64_t& bytes)
{
    const char* begin = sizeField.data();
    const char* end = begin + sizeField.size();
    auto [stop, ec] = std::from_chars(begin, end, bytes);
    return !sizeField.empty() && ec == std::errc() && stop == end;
}

int64_t EntrySize(std::string_view sizeField)
{
    // "2048/x" is cut to "2048" and gives 2048; without a slash the whole field is read.
    int64_t bytes = 0;
    return ReadEntrySize(sizeField.substr(0, sizeField.find('/')), bytes) ? bytes : 0;
}

Expected<CatalogueInfo> GatherCatalogueInfo(const std::filesystem::path& catalogue,
                                            std::string_view catalogueLabel, const CatalogueInfoTexts& texts,
                                            char decimalSeparator,
                                            const std::function<void(std::string_view)>& progress)
{
    auto showProgress = [&](const std::string& report) {
        if (progress)
            progress(report);
    };
    CatalogueInfo info;
    std::string& report = info.report;
    report.append(texts[0]).append(catalogueLabel).append("\r\n").append(texts[1]).append("\r\n");
    showProgress(report);

    LineReader reader;
    if (MaybeError error = reader.open(catalogue))
        return *error;
    // The magic and end lines are tested first, so they count neither as mirrors nor as files;
    // empty lines count as nothing. A name that heads two sections is counted and stored twice,
    // which is why the Add functions below filter repeats.
    auto count = [&](std::string_view line) {
        if (line == kMagicLine) {
            report.append(texts[2]).append("\r\n");
            showProgress(report);
        } else if (line == kEndLine) {
            report.append(texts[3]).append("\r\n");
            showProgress(report);
        } else if (PassesWholeLineTest(line)) {
            ++info.mirrorCount;
            info.mirrorNames.emplace_back(NameOfHeader(line));
            report.push_back('.');
            showProgress(report);
        } else if (!line.empty()) {
            ++info.fileCount;
            std::string_view size = SplitEntry(line).size;
            size = size.substr(0, size.find('/'));
            int64_t bytes = 0;
            if (ReadEntrySize(size, bytes)) {
                // Two files of 512,000,000 bytes add 0.5 each and make 1.0.
                info.totalSize += double(bytes) / 1024000000.0;
                info.totalBytes += uint64_t(std::max<int64_t>(bytes, 0));
            }
        }
    };
    // Block by block: the work per entry line is its split and its size.
    std::string_view block;
    while (reader.nextBlock(block)) {
        for (size_t from = 0; from < block.size();) {
            const size_t end = LineEndIn(block, from);
            count(block.substr(from, end - from));
            from = NextLineStart(block, end);
        }
    }
    if (reader.error())
        return *reader.error();

    report.append("\r\n_________________\r\n").append(texts[4]).append("\r\n");
    report.append(texts[5]).append(std::to_string(info.mirrorCount)).append("\r\n");
    report.append(texts[6]).append(std::to_string(info.fileCount)).append("\r\n");
    // The last line gets no CR LF. The Add functions rely on this: their first CR LF ends this
    // line, and the one in front of their first text line makes the empty line.
    report.append(texts[7]).append(FormatDouble(RoundHalfEven(info.totalSize, 1), decimalSeparator));
    return info;
}

void AddRecordedScans(CatalogueInfo& info, const MirrorRecords& records, const TextTable& texts,
                      const QLocale& locale)
{
    std::string lines;
    // Holds views into info.mirrorNames, so that vector must not change while the loop runs; only
    // the report is appended to.
    std::set<std::string_view> done;
    for (const std::string& name : info.mirrorNames) {
        const auto record = records.find(name);
        if (record == records.end() || !done.insert(name).second)
            continue;
        // A record may yield no line; if none does, lines stays empty and the report is left
        // untouched.
        if (std::optional<QString> line = RecordedScanLine(name, record->second, texts, locale))
            lines.append("\r\n").append(EncodeCp1252(*line));
    }
    if (!lines.empty())
        info.report.append("\r\n").append(lines);
}

void AddMirrorsWithoutTimes(CatalogueInfo& info, const std::set<std::string>& timed, const TextTable& texts)
{
    // A language file of an older version has no such line.
    if (texts.text(kTextNoModificationTimes).empty())
        return;
    std::string lines;
    std::set<std::string_view> done;
    for (const std::string& name : info.mirrorNames) {
        // Timed names are passed over before the set is touched, so it holds only names that got a
        // line.
        if (timed.count(name) || !done.insert(name).second)
            continue;
        lines.append("\r\n").append(
            EncodeCp1252(TextWithArgument(texts, kTextNoModificationTimes, DecodeCp1252(name))));
    }
    if (!lines.empty())
        info.report.append("\r\n").append(lines);
}

}  // namespace vdx
