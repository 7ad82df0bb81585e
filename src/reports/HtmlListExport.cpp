// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/HtmlListExport.h"

#include "catalogue/CatalogueFormat.h"
#include "io/FileCommit.h"
#include "io/LineReader.h"
#include "io/LineWriter.h"
#include "reports/CatalogueInfo.h"
#include "search/EntryScan.h"
#include "text/CaseBlindOrder.h"
#include "text/CaseFold.h"
#include "text/CodePage.h"
#include "text/NumberText.h"
#include "text/WildcardPattern.h"

#include <QCollator>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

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
// A value that begins with this byte is HTML already (an original name as
// character references) and is written without it, unescaped. Catalogue
// names never hold the byte: a scan turns control characters into "?".
constexpr char kHtmlReady = '\x01';

struct RowValues {
    std::string_view file;
    std::string_view drive;
    std::string_view sizeMb;
};

class PageWriter {
public:
    PageWriter(LineWriter& out, const std::vector<std::string>& tokens) : m_out(out), m_tokens(tokens)
    {
        for (const std::string& token : tokens)
            m_kinds.push_back(KindOf(token));
    }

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
        for (size_t i = 0; i < m_tokens.size(); ++i) {
            switch (m_kinds[i]) {
            case Token::File:
                writeValue(values.file);
                break;
            case Token::Drive:
                writeValue(values.drive);
                break;
            case Token::SizeMb:
                writeValue(values.sizeMb);
                break;
            case Token::Literal:
                m_out.writeLine(m_tokens[i]);
                break;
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
        if (!value.empty() && value.front() == kHtmlReady) {
            m_out.writeLine(value.substr(1));
            return;
        }
        if (!NeedsEscaping(value)) {
            m_out.writeLine(value);
            return;
        }
        m_escaped.clear();
        AppendEscapedHtml(value, m_escaped);
        m_out.writeLine(m_escaped);
    }

    LineWriter& m_out;
    const std::vector<std::string>& m_tokens;
    std::vector<Token> m_kinds;
    std::string m_escaped;
};

void AppendTagged(std::string& tagged, const std::vector<std::string>& tokens, const RowValues& values)
{
    for (const std::string& token : tokens) {
        std::string_view tag = "T";
        std::string_view value = token;
        switch (KindOf(token)) {
        case Token::File:
            tag = "F";
            value = values.file;
            break;
        case Token::Drive:
            tag = "D";
            value = values.drive;
            break;
        case Token::SizeMb:
            tag = "S";
            value = values.sizeMb;
            break;
        case Token::Literal:
            break;
        }
        tagged.append(tag).append(kTagSeparator).append(value).append(kTagSeparator);
    }
}

// The rows of a sorted export, kept as their values: file names and size
// texts in one block, mirror names once per mirror. A tagged row is made
// again from them whenever it is needed, so a million rows cost no million
// allocations.
class SortedRows {
public:
    explicit SortedRows(const std::vector<std::string>& tokens) : m_tokens(tokens) {}

    void add(const RowValues& values)
    {
        if (m_mirrors.empty() || m_mirrors.back() != values.drive)
            m_mirrors.emplace_back(values.drive);
        m_rows.push_back({m_values.size(), uint32_t(m_mirrors.size() - 1), uint32_t(values.file.size()),
                          uint32_t(values.sizeMb.size())});
        m_values.append(values.file).append(values.sizeMb);
    }
    size_t size() const { return m_rows.size(); }
    const std::vector<std::string>& tokens() const { return m_tokens; }

    RowValues values(size_t index) const
    {
        const Row& row = m_rows[index];
        const std::string_view text =
            std::string_view(m_values).substr(row.offset, row.fileLength + row.sizeLength);
        return {text.substr(0, row.fileLength), m_mirrors[row.mirror], text.substr(row.fileLength)};
    }

    // The row as the sorted list keeps it, values tagged (see AppendTagged).
    void tagged(size_t index, std::string& out) const
    {
        out.clear();
        AppendTagged(out, m_tokens, values(index));
    }

private:
    struct Row {
        size_t offset;
        uint32_t mirror;
        uint32_t fileLength;
        uint32_t sizeLength;
    };
    const std::vector<std::string>& m_tokens;
    std::string m_values;
    std::vector<std::string> m_mirrors;
    std::vector<Row> m_rows;
};

// The text a row is sorted by: its tagged row (AppendTagged) from its first
// value on, since every tagged row begins with the same tags and literal
// tokens. The template's fixed pieces between the values are worked out once.
class SortTextMaker {
public:
    explicit SortTextMaker(const std::vector<std::string>& tokens)
    {
        static const std::string_view kTags[] = {"F", "D", "S", "T"};
        bool started = false;
        for (const std::string& token : tokens) {
            const Token kind = KindOf(token);
            if (!started && kind == Token::Literal)
                continue;  // the same in every row
            if (started)
                addFixed(kTags[int(kind)]).addFixed(kTagSeparator);
            started = true;
            if (kind == Token::Literal)
                addFixed(token);
            else
                m_pieces.push_back({kind, {}});
            addFixed(kTagSeparator);
        }
    }

    void make(const RowValues& values, std::string& text) const
    {
        text.clear();
        for (const Piece& piece : m_pieces) {
            if (piece.kind == Token::Literal)
                text.append(piece.fixed);
            else
                text.append(piece.kind == Token::File        ? values.file
                                : piece.kind == Token::Drive ? values.drive
                                                             : values.sizeMb);
        }
    }

private:
    struct Piece {
        Token kind;  // a value, or Literal for fixed text
        std::string fixed;
    };
    SortTextMaker& addFixed(std::string_view text)
    {
        if (m_pieces.empty() || m_pieces.back().kind != Token::Literal)
            m_pieces.push_back({Token::Literal, {}});
        m_pieces.back().fixed.append(text);
        return *this;
    }

    std::vector<Piece> m_pieces;
};

// The order of the sorted list box: the tagged rows case-blind in the
// user's collation, equal rows in the order they were added. Leaving out
// the beginning all rows share changes no comparison.
std::vector<size_t> SortedOrder(const SortedRows& rows)
{
    const SortTextMaker maker(rows.tokens());
    return CaseBlindOrder(QCollator().locale()).sorted(rows.size(), [&](size_t index, std::string& text) {
        maker.make(rows.values(index), text);
    });
}

// Writes the rows in sorted order. A tagged row cut at its separators gives
// back the row as the unsorted export writes it, unless a template token
// holds the separator itself; only then is the tagged row cut.
void WriteSorted(const SortedRows& rows, PageWriter& page)
{
    const bool plain = std::none_of(rows.tokens().begin(), rows.tokens().end(), [](const std::string& token) {
        return token.find(kTagSeparator) != std::string::npos;
    });
    std::string tagged;
    for (size_t index : SortedOrder(rows)) {
        if (plain) {
            page.row(rows.values(index));
        } else {
            rows.tagged(index, tagged);
            page.taggedRow(tagged);
        }
    }
}

}  // namespace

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
        templates.tail.assign(
            frame.substr(tailStart, second == std::string::npos ? std::string::npos : second - tailStart));
    }
    // An empty row template has no token at all, not one empty one: it
    // writes nothing, where an empty token writes an empty line.
    if (!row.empty())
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

// bytes / 1024 / 1000 rounded half-even to n hundredths, as RoundHalfEven
// does it; n / 100 has at most 15 significant digits for any 64-bit size,
// so the general form of that value is the decimal text of n with two
// decimals and without trailing zeros.
void AppendSizeMbText(int64_t bytes, char decimalSeparator, std::string& out)
{
    const double hundredths = std::nearbyint(double(bytes) / 1024.0 / 1000.0 * 100.0);
    const int64_t n = int64_t(hundredths);
    const uint64_t magnitude = n < 0 ? uint64_t(0) - uint64_t(n) : uint64_t(n);
    if (n < 0)
        out.push_back('-');
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, magnitude / 100).ptr);
    const unsigned fraction = unsigned(magnitude % 100);
    if (fraction != 0) {
        out.push_back(decimalSeparator);
        out.push_back(char('0' + fraction / 10));
        if (fraction % 10 != 0)
            out.push_back(char('0' + fraction % 10));
    }
    out.append("Mb");
}

std::string SizeMbText(int64_t bytes, char decimalSeparator)
{
    std::string text;
    AppendSizeMbText(bytes, decimalSeparator, text);
    return text;
}

bool NeedsEscaping(std::string_view text)
{
    static const std::array<bool, 256> kSpecial = [] {
        std::array<bool, 256> special{};
        for (unsigned char ch : std::string_view("&<>\""))
            special[ch] = true;
        return special;
    }();
    for (char ch : text)
        if (kSpecial[static_cast<unsigned char>(ch)])
            return true;
    return false;
}

void AppendEscapedHtml(std::string_view text, std::string& out)
{
    for (char ch : text) {
        switch (ch) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out.push_back(ch);
        }
    }
}

std::string EscapeHtml(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    AppendEscapedHtml(text, escaped);
    return escaped;
}

void AppendHtmlCharacterReferences(std::string_view utf8, std::string& out)
{
    const std::u32string chars = QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).toStdU32String();
    char digits[16];
    for (const char32_t ch : chars) {
        if (ch < 0x80) {
            const char ascii = char(ch);
            AppendEscapedHtml(std::string_view(&ascii, 1), out);
            continue;
        }
        out.append("&#x");
        out.append(digits, std::to_chars(digits, digits + sizeof digits, uint32_t(ch), 16).ptr);
        out.push_back(';');
    }
}

std::string WithHtmExtension(const std::string& chosenPath)
{
    if (MatchesPattern(chosenPath, "*.htm") == PatternMatch::Match)
        return chosenPath;
    return chosenPath + ".htm";
}

Expected<WildcardPattern> CompileListFilter(std::string_view filter)
{
    Expected<WildcardPattern> compiled = WildcardPattern::Compile(Upper(filter));
    if (!compiled)
        return Error{"The filter \"" + DecodeCp1252(filter).toStdString() +
                     "\" is invalid: " + compiled.error().message};
    return compiled;
}

MaybeError ExportHtmlList(const HtmlListRequest& request, const MirrorReadingHooks& hooks)
{
    std::vector<EntryPattern> filters;
    for (const std::string& filter : request.filters) {
        Expected<WildcardPattern> compiled = CompileListFilter(filter);
        if (!compiled)
            return compiled.error();
        filters.emplace_back(std::move(*compiled));
    }

    LineReader reader;
    if (MaybeError error = reader.open(request.catalogue))
        return error;

    return ReplaceFile(request.target, [&](LineWriter& out) -> MaybeError {
        PageWriter page(out, request.templates.rowTokens);
        out.writeLine(request.templates.head);
        page.headerRow();

        // With one filter, lines without its plain run are skipped unread;
        // in a mirror with original names every line counts.
        const CaseBlindFinder* const anyFinder = filters.size() == 1 ? filters.front().finder() : nullptr;
        const CaseBlindFinder* finder = anyFinder;
        if (request.originals)
            request.originals->restartReading();
        MirrorNames* names = nullptr;
        std::string originalName;
        bool inScope = false;
        std::string mirrorName;
        UpperCasedPath upperPath;
        std::string sizeText;
        SortedRows sortedRows(request.templates.rowTokens);
        ScanEntries(
            reader, finder,
            [&](std::string_view header) -> std::optional<bool> {
                if (out.failed())
                    return std::nullopt;
                const std::optional<bool> decision = EnterMirror(hooks, header, mirrorName, inScope);
                names = request.originals && decision ? request.originals->enter(mirrorName) : nullptr;
                finder = names ? nullptr : anyFinder;
                return decision;
            },
            [&](std::string_view line, size_t runAt) {
                const std::string_view path = FirstField(line);
                const std::string* original = names ? names->next(path) : nullptr;
                upperPath.reset(path);
                bool valuesReady = false;
                RowValues values;
                for (const EntryPattern& filter : filters) {
                    if (!filter.matches(upperPath, finder ? runAt : CaseBlindFinder::npos))
                        continue;
                    if (!valuesReady) {
                        int64_t bytes = 0;
                        ReadEntrySize(SplitEntry(line).size, bytes);
                        sizeText.clear();
                        AppendSizeMbText(bytes, request.decimalSeparator, sizeText);
                        size_t lastSep = path.rfind('\\');
                        values = {lastSep == std::string_view::npos ? path : path.substr(lastSep + 1),
                                  mirrorName, sizeText};
                        if (original) {
                            // A Windows-1252 page shows any character written as a reference.
                            originalName.assign(1, kHtmlReady);
                            AppendHtmlCharacterReferences(
                                std::string_view(*original).substr(original->rfind('/') + 1), originalName);
                            values.file = originalName;
                        }
                        valuesReady = true;
                    }
                    if (request.sorted)
                        sortedRows.add(values);
                    else
                        page.row(values);
                }
            });
        MaybeError readError = reader.error();
        reader.close();
        if (readError)
            return readError;
        if (request.sorted)
            WriteSorted(sortedRows, page);
        out.writeLine(request.templates.tail);
        return std::nullopt;
    });
}

}  // namespace vdx
