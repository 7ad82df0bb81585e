#include "reports/HtmlListExport.h"

#include "catalogue/CatalogueFormat.h"
#include "catalogue/FileReplace.h"
#include "reports/CatalogueInfo.h"
#include "text/CaseFold.h"
#include "text/CodePage.h"
#include "text/LineReader.h"
#include "text/LineWriter.h"
#include "text/NumberText.h"
#include "text/WildcardPattern.h"

#include <QCollator>

#include <algorithm>

namespace vdx {

namespace {

constexpr std::string_view kListMarker = "[LISTINPUT]";
constexpr std::string_view kRowSeparator = "{|}";
constexpr std::string_view kTagSeparator = "{(/!\\)}";

enum class Token { File, Drive, SizeMb, Literal };

Token KindOf(std::string_view token)
{
    if (token == "file")
        return Token::File;
    if (token == "drive")
        return Token::Drive;
    if (token == "sizemb")
        return Token::SizeMb;
    return Token::Literal;
}

std::vector<std::string> SplitAll(std::string_view text, std::string_view separator)
{
    std::vector<std::string> parts;
    for (;;) {
        size_t at = text.find(separator);
        parts.emplace_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        text.remove_prefix(at + separator.size());
    }
}

// One entry's values, raw.
struct RowValues {
    std::string_view file;
    std::string_view drive;
    std::string_view sizeMb;
};

class PageWriter {
public:
    PageWriter(LineWriter& out, const std::vector<std::string>& tokens) : m_out(out), m_tokens(tokens) {}

    void headerRow()
    {
        static const std::string_view kHeaders[] = {"<b>File:</b>", "<b>Drive:</b>", "<b>Size:</b>"};
        for (const std::string& token : m_tokens) {
            Token kind = KindOf(token);
            m_out.writeLine(kind == Token::Literal ? std::string_view(token) : kHeaders[int(kind)]);
        }
    }

    void row(const RowValues& values)
    {
        for (const std::string& token : m_tokens) {
            switch (KindOf(token)) {
            case Token::File: writeValue(values.file); break;
            case Token::Drive: writeValue(values.drive); break;
            case Token::SizeMb: writeValue(values.sizeMb); break;
            case Token::Literal: m_out.writeLine(token); break;
            }
        }
    }

    // A tagged row carries the raw values for sorting; T pieces are template
    // text and are written as they stand.
    void taggedRow(std::string_view tagged)
    {
        for (;;) {
            size_t tagEnd = tagged.find(kTagSeparator);
            if (tagEnd == std::string_view::npos)
                return;
            std::string_view tag = tagged.substr(0, tagEnd);
            tagged.remove_prefix(tagEnd + kTagSeparator.size());
            size_t valueEnd = tagged.find(kTagSeparator);
            std::string_view value = tagged.substr(0, valueEnd);
            tagged.remove_prefix(valueEnd == std::string_view::npos ? tagged.size()
                                                                    : valueEnd + kTagSeparator.size());
            if (tag == "T")
                m_out.writeLine(value);
            else if (!tag.empty())
                writeValue(value);
        }
    }

private:
    void writeValue(std::string_view value)
    {
        m_escaped = EscapeHtml(value);
        m_out.writeLine(m_escaped);
    }

    LineWriter& m_out;
    const std::vector<std::string>& m_tokens;
    std::string m_escaped;
};

void AppendTagged(std::string& tagged, const std::vector<std::string>& tokens, const RowValues& values)
{
    tagged.clear();
    for (const std::string& token : tokens) {
        std::string_view tag = "T";
        std::string_view value = token;
        switch (KindOf(token)) {
        case Token::File: tag = "F"; value = values.file; break;
        case Token::Drive: tag = "D"; value = values.drive; break;
        case Token::SizeMb: tag = "S"; value = values.sizeMb; break;
        case Token::Literal: break;
        }
        tagged.append(tag).append(kTagSeparator).append(value).append(kTagSeparator);
    }
}

// Sorted case-blind in the user's locale; equal rows stay, in their order.
// The rows are upper-cased first: in the C locale a collator's sort keys
// compare character codes and ignore its case setting.
void SortTaggedRows(std::vector<std::string>& rows)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<std::pair<QCollatorSortKey, size_t>> keys;
    keys.reserve(rows.size());
    std::string upper;
    for (size_t i = 0; i < rows.size(); ++i) {
        UpperInto(rows[i], upper);
        keys.emplace_back(collator.sortKey(DecodeCp1252(upper)), i);
    }
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    std::vector<std::string> sorted;
    sorted.reserve(rows.size());
    for (auto& key : keys)
        sorted.push_back(std::move(rows[key.second]));
    rows.swap(sorted);
}

} // namespace

HtmlListTemplates HtmlListTemplates::FromText(std::string_view frame, std::string_view row)
{
    HtmlListTemplates templates;
    std::string upperFrame = Upper(frame);
    size_t first = upperFrame.find(kListMarker);
    if (first == std::string::npos) {
        templates.head.assign(frame);
    } else {
        templates.head.assign(frame.substr(0, first));
        size_t tailStart = first + kListMarker.size();
        size_t second = upperFrame.find(kListMarker, tailStart);
        templates.tail.assign(frame.substr(tailStart, second == std::string::npos ? std::string::npos
                                                                                  : second - tailStart));
    }
    templates.rowTokens = SplitAll(row, kRowSeparator);
    return templates;
}

Expected<HtmlListTemplates> HtmlListTemplates::Load(const std::filesystem::path& frameFile,
                                                    const std::filesystem::path& rowFile)
{
    Expected<std::string> frame = ReadWholeFile(frameFile);
    if (!frame)
        return frame.error();
    Expected<std::string> row = ReadWholeFile(rowFile);
    if (!row)
        return row.error();
    return FromText(*frame, *row);
}

std::string SizeMbText(int64_t bytes, char decimalSeparator)
{
    double megabytes = double(bytes) / 1024.0 / 1000.0;
    return FormatDouble(RoundHalfEven(megabytes, 2), decimalSeparator) + "Mb";
}

std::string EscapeHtml(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (char ch : text) {
        switch (ch) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped.push_back(ch);
        }
    }
    return escaped;
}

Expected<WildcardPattern> CompileListFilter(std::string_view filter)
{
    Expected<WildcardPattern> compiled = WildcardPattern::Compile(Upper(filter));
    if (!compiled)
        return Error{"The filter \"" + DecodeCp1252(filter).toStdString() + "\" is invalid: " +
                     compiled.error().message};
    return compiled;
}

std::string WithHtmExtension(const std::string& chosenPath)
{
    if (MatchesPattern(chosenPath, "*.htm") == PatternMatch::Match)
        return chosenPath;
    return chosenPath + ".htm";
}

MaybeError ExportHtmlList(const HtmlListRequest& request, const HtmlListHooks& hooks)
{
    std::vector<WildcardPattern> filters;
    for (const std::string& filter : request.filters) {
        Expected<WildcardPattern> compiled = CompileListFilter(filter);
        if (!compiled)
            return compiled.error();
        filters.push_back(std::move(*compiled));
    }

    LineReader reader;
    if (MaybeError error = reader.open(request.catalogue))
        return error;

    return ReplaceFile(request.target, [&](LineWriter& out) -> MaybeError {
        PageWriter page(out, request.templates.rowTokens);
        out.writeLine(request.templates.head);
        page.headerRow();

        bool inScope = false;
        std::string mirrorName;
        std::string upperPath;
        std::string sizeText;
        std::string tagged;
        std::vector<std::string> taggedRows;
        std::string_view line;
        while (reader.next(line) && !out.failed()) {
            std::string_view path = FirstField(line);
            if (PassesWholeLineTest(path)) {
                if (hooks.cancelRequested && hooks.cancelRequested())
                    break;
                if (hooks.letEventQueueRun && !hooks.letEventQueueRun())
                    break;
                mirrorName.assign(NameOfHeader(path));
                inScope = hooks.mirrorInScope ? hooks.mirrorInScope(mirrorName, inScope) : true;
                continue;
            }
            if (!inScope || line.empty() || line == kEndLine)
                continue;
            UpperInto(path, upperPath);
            bool valuesReady = false;
            RowValues values;
            for (const WildcardPattern& filter : filters) {
                if (!filter.matches(upperPath))
                    continue;
                if (!valuesReady) {
                    int64_t bytes = 0;
                    ReadEntrySize(SplitEntry(line).size, bytes);
                    sizeText = SizeMbText(bytes, request.decimalSeparator);
                    size_t lastSep = path.rfind('\\');
                    values = {lastSep == std::string_view::npos ? path : path.substr(lastSep + 1), mirrorName,
                              sizeText};
                    valuesReady = true;
                }
                if (request.sorted) {
                    AppendTagged(tagged, request.templates.rowTokens, values);
                    taggedRows.push_back(tagged);
                } else {
                    page.row(values);
                }
            }
        }
        MaybeError readError = reader.error();
        reader.close();
        if (readError)
            return readError;
        if (request.sorted) {
            SortTaggedRows(taggedRows);
            for (const std::string& row : taggedRows)
                page.taggedRow(row);
        }
        out.writeLine(request.templates.tail);
        return std::nullopt;
    });
}

} // namespace vdx
