// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/CliOutput.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace vdx {

// Turns rows of UTF-8 values into tab-separated or JSON text and carries output to a file
// descriptor. Escaping is driven by tables: each format builds one of 256 entries on first use,
// and one shared routine copies through it. TableOutput makes each row in a line buffer with these
// routines and hands it to its stream. When that stream stands on a DescriptorOutput, bytes gather
// there until the buffer fills, a sync comes or it is closed. The first write error is kept, so
// close() belongs last and its result tells whether the output got through.
std::optional<OutputFormat> ParseOutputFormat(std::string_view name)
{
    static constexpr std::pair<std::string_view, OutputFormat> kNames[] = {
        {"text", OutputFormat::Text}, {"tsv", OutputFormat::Tsv}, {"json", OutputFormat::Json}};
    for (const auto& [known, format] : kNames)
        if (name == known)
            return format;
    return std::nullopt;
}

namespace {

constexpr bool IsControl(unsigned char ch)
{
    return ch < 0x20 || ch == 0x7F;
}

std::string HexEscape(const char* form, unsigned char ch)
{
    // Room for the longest form, six characters, and the terminating zero from snprintf, up to
    // which the return below reads.
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), form, unsigned(ch));
    return text.data();
}

}  // namespace

namespace {

// Each byte's escaped form; a length of 0 for a byte written as it is.
struct EscapeTable {
    static constexpr size_t kLongest = 6;  // "\u001f"
    // Eight bytes rather than six, so that a form can be copied with one memcpy of fixed size.
    std::array<std::array<char, 8>, 256> form{};
    std::array<uint8_t, 256> length{};
};

// Asks escapeOf once for each byte value; an empty string leaves that byte as it is. A form must
// not be longer than kLongest: the copy into its slot is not checked, and AppendEscaped sizes its
// room by that limit.
template<class EscapeOf>
EscapeTable MakeEscapeTable(EscapeOf escapeOf)
{
    EscapeTable table;
    for (size_t ch = 0; ch < table.form.size(); ++ch) {
        const std::string escaped = escapeOf(static_cast<unsigned char>(ch));
        std::copy(escaped.begin(), escaped.end(), table.form[ch].begin());
        table.length[ch] = uint8_t(escaped.size());
    }
    return table;
}

// Appends text to out, escaped by the table: written through a pointer into
// room made once, as a row of a long list costs many such texts.
void AppendEscaped(std::string_view text, std::string& out, const EscapeTable& table)
{
    const size_t start = out.size();
    // Every form is copied as 8 bytes, so there is room for a whole one at the end.
    out.resize(start + text.size() * EscapeTable::kLongest + 8);
    // Taken only after the resize, which may move the string's storage.
    char* to = out.data() + start;
    for (const char byte : text) {
        const auto ch = static_cast<unsigned char>(byte);
        const size_t length = table.length[ch];
        if (length == 0) {
            *to++ = byte;
        } else {
            // Copies 8 bytes but advances by the form's length, so the next text overwrites the
            // surplus: a tab copies "\t" and six zeros, and to moves by 2.
            std::memcpy(to, table.form[ch].data(), 8);
            to += length;
        }
    }
    // Cuts off the unused room: "a", a tab and "b" appended to an empty out get 3 * 6 + 8 = 26
    // bytes, of which 4 remain.
    out.resize(size_t(to - out.data()));
}

}  // namespace

void AppendTsvField(std::string_view utf8, std::string& out)
{
    static const EscapeTable kTsv = MakeEscapeTable([](unsigned char ch) -> std::string {
        switch (ch) {
        case '\t':
            return "\\t";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\\':
            return "\\\\";
        default:
            // Bytes from 0x80 up have no escape, so multi-byte UTF-8 sequences pass through whole.
            return IsControl(ch) ? HexEscape("\\x%02x", ch) : std::string();
        }
    });
    AppendEscaped(utf8, out, kTsv);
}

std::string TsvField(std::string_view utf8)
{
    std::string field;
    field.reserve(utf8.size());
    AppendTsvField(utf8, field);
    return field;
}

void AppendJsonString(std::string_view utf8, std::string& out)
{
    static const EscapeTable kJson = MakeEscapeTable([](unsigned char ch) -> std::string {
        switch (ch) {
        case '"':
            return "\\\"";
        case '\\':
            return "\\\\";
        case '\n':
            return "\\n";
        case '\t':
            return "\\t";
        case '\r':
            return "\\r";
        default:
            // 0x7F stays as it is, unlike in TSV: JSON demands escapes only for the quote, the
            // backslash and characters below 0x20.
            return ch < 0x20 ? HexEscape("\\u%04x", ch) : std::string();
        }
    });
    out += '"';
    AppendEscaped(utf8, out, kJson);
    out += '"';
}

std::string JsonString(std::string_view utf8)
{
    std::string literal;
    literal.reserve(utf8.size() + 2);
    AppendJsonString(utf8, literal);
    return literal;
}

std::string WithoutControls(std::string_view utf8)
{
    std::string text;
    text.reserve(utf8.size());
    AppendWithoutControls(utf8, text);
    return text;
}

void AppendWithoutControls(std::string_view utf8, std::string& text)
{
    for (size_t at = 0; at < utf8.size(); ++at) {
        const auto ch = static_cast<unsigned char>(utf8[at]);
        // C1 controls are 0xC2 0x80 to 0xC2 0x9F in UTF-8.
        const bool c1 = ch == 0xC2 && at + 1 < utf8.size() &&
            static_cast<unsigned char>(utf8[at + 1]) < 0xA0 &&
            static_cast<unsigned char>(utf8[at + 1]) >= 0x80;
        // Passes over the second byte, so that a C1 control gives one "?": 0xC2 0x9B becomes "?",
        // while 0xC2 0xA9 is kept.
        if (c1)
            ++at;
        text.push_back(c1 || IsControl(ch) ? '?' : char(ch));
    }
}

namespace {

// Each column's member name as it stands before its value: "\"size\": ".
std::vector<std::string> JsonKeysOf(const std::vector<OutputColumn>& columns)
{
    std::vector<std::string> keys;
    for (const OutputColumn& column : columns) {
        keys.emplace_back();
        AppendJsonString(column.name, keys.back());
        keys.back() += ": ";
    }
    return keys;
}

// Pairs values, columns and keys by position and stops at the shorter of values and columns; keys
// must come from JsonKeysOf(columns).
void AppendJsonObject(const std::vector<OutputColumn>& columns, const std::vector<std::string>& keys,
                      const std::string_view* values, size_t count, std::string& out)
{
    out += '{';
    for (size_t at = 0; at < count && at < columns.size(); ++at) {
        if (at)
            out += ", ";
        out += keys[at];
        // An empty value gives "" in a plain text column, but null in a number or nullWhenEmpty
        // column. Numbers are copied unchecked, so the caller must pass text that is a valid JSON
        // number.
        if (!columns[at].number && !(columns[at].nullWhenEmpty && values[at].empty()))
            AppendJsonString(values[at], out);
        else if (values[at].empty())
            out += "null";
        else
            out += values[at];
    }
    out += '}';
}

}  // namespace

std::string JsonObject(const std::vector<OutputColumn>& columns, const std::vector<std::string>& values)
{
    const std::vector<std::string_view> views(values.begin(), values.end());
    std::string object;
    AppendJsonObject(columns, JsonKeysOf(columns), views.data(), views.size(), object);
    return object;
}

// m_jsonKeys is made from m_columns, as the parameter has been moved from by then; this relies on
// m_columns being declared before it.
TableOutput::TableOutput(std::ostream& out, OutputFormat format, std::vector<OutputColumn> columns,
                         TablePart part)
    : m_out(out), m_format(format), m_columns(std::move(columns)), m_jsonKeys(JsonKeysOf(m_columns)),
      m_continuation(part == TablePart::Continuation)
{
    if (m_continuation)
        return;
    if (m_format == OutputFormat::Tsv) {
        for (size_t at = 0; at < m_columns.size(); ++at)
            m_out << (at ? "\t" : "") << m_columns[at].name;
        m_out << '\n';
    } else if (m_format == OutputFormat::Json) {
        m_out << '[';
    }
}

TableOutput::~TableOutput()
{
    finish();
}

void TableOutput::row(const std::vector<std::string>& values)
{
    std::vector<std::string_view> views(values.begin(), values.end());
    row(views.data(), views.size());
}

void TableOutput::row(std::initializer_list<std::string_view> values)
{
    row(values.begin(), values.size());
}

// One row made in a buffer kept from row to row and written at once.
void TableOutput::row(const std::string_view* values, size_t count)
{
    m_line.clear();
    if (m_format == OutputFormat::Tsv) {
        for (size_t at = 0; at < count; ++at) {
            if (at)
                m_line += '\t';
            AppendTsvField(values[at], m_line);
        }
        m_line += '\n';
    } else if (m_format == OutputFormat::Json) {
        // The comma goes before a row, since a streaming writer cannot know which row is the last.
        m_line += m_first ? "\n  " : ",\n  ";
        AppendJsonObject(m_columns, m_jsonKeys, values, count, m_line);
    }
    m_out.write(m_line.data(), std::streamsize(m_line.size()));
    m_first = false;
}

void TableOutput::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    // Without rows the array closes on its opening line as "[]"; after rows the bracket gets a
    // line of its own.
    if (m_format == OutputFormat::Json && !m_continuation)
        m_out << (m_first ? "]\n" : "\n]\n");
}

void TableOutput::finishAfter(const TableOutput& continuation)
{
    // Rows of the continuation count as this part's own, so the bracket gets its own line even
    // when only the continuation had rows.
    m_first = m_first && !continuation.hasRows();
    finish();
}

// The continuation starts its first row without a comma, as it knows nothing of this part's rows.
// It is not looked at here, so the caller must leave the separator out when the continuation has
// no rows.
std::string_view TableOutput::separatorBefore() const
{
    return m_format == OutputFormat::Json && hasRows() ? "," : "";
}

DescriptorOutput::DescriptorOutput(int descriptor) : m_descriptor(descriptor), m_buffer(size_t(64) << 10)
{
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
}

// Writes what is left, but neither closes the descriptor nor reports an error; after close()
// nothing is left to write.
DescriptorOutput::~DescriptorOutput()
{
    writeBuffered();
}

bool DescriptorOutput::writeBuffered()
{
    const char* from = pbase();
    const char* const end = pptr();
    // write() may take only part of the block, so the loop goes on from there. An earlier error
    // skips it altogether, which is how later output is dropped.
    while (m_error == 0 && from < end) {
        const ssize_t written = ::write(m_descriptor, from, size_t(end - from));
        // A signal came before anything was written; the same bytes are tried again.
        if (written < 0 && errno == EINTR)
            continue;
        // A result of 0 sets no errno, so EIO stands for it; otherwise the loop could go on
        // without end.
        if (written <= 0)
            m_error = written < 0 ? errno : EIO;
        else
            from += written;
    }
    // Empties the buffer after an error too, so the same bytes are not offered again.
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
    return m_error == 0;
}

DescriptorOutput::int_type DescriptorOutput::overflow(int_type ch)
{
    if (!writeBuffered())
        return traits_type::eof();
    // ch did not fit in the full buffer and becomes the first byte of the emptied one; eof means
    // there is no byte to store.
    if (!traits_type::eq_int_type(ch, traits_type::eof()))
        sputc(traits_type::to_char_type(ch));
    // Turns an eof argument into another value, so that success is not taken for failure.
    return traits_type::not_eof(ch);
}

int DescriptorOutput::sync()
{
    return writeBuffered() ? 0 : -1;
}

int DescriptorOutput::close()
{
    writeBuffered();
    // An earlier write error is kept over one from closing, but the descriptor is closed either
    // way.
    if (m_descriptor >= 0 && ::close(m_descriptor) != 0 && m_error == 0)
        m_error = errno;
    m_descriptor = -1;
    return m_error;
}

}  // namespace vdx
