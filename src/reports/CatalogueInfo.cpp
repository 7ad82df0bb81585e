#include "reports/CatalogueInfo.h"

#include "catalogue/CatalogueFormat.h"
#include "io/LineBlock.h"
#include "io/LineReader.h"
#include "text/NumberText.h"

#include <charconv>

namespace vdx {

bool ReadEntrySize(std::string_view sizeField, int64_t& bytes)
{
    const char* begin = sizeField.data();
    const char* end = begin + sizeField.size();
    auto [stop, ec] = std::from_chars(begin, end, bytes);
    return !sizeField.empty() && ec == std::errc() && stop == end;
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
    auto count = [&](std::string_view line) {
        if (line == kMagicLine) {
            report.append(texts[2]).append("\r\n");
            showProgress(report);
        } else if (line == kEndLine) {
            report.append(texts[3]).append("\r\n");
            showProgress(report);
        } else if (PassesWholeLineTest(line)) {
            ++info.mirrorCount;
            report.push_back('.');
            showProgress(report);
        } else if (!line.empty()) {
            ++info.fileCount;
            std::string_view size = SplitEntry(line).size;
            size = size.substr(0, size.find('/'));
            int64_t bytes = 0;
            if (ReadEntrySize(size, bytes))
                info.totalSize += double(bytes) / 1024000000.0;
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
    report.append(texts[7]).append(FormatDouble(RoundHalfEven(info.totalSize, 1), decimalSeparator));
    return info;
}

}  // namespace vdx
