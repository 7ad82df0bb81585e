// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/CliOutput.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace vdx {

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

bool IsControl(unsigned char ch)
{
    return ch < 0x20 || ch == 0x7F;
}

std::string HexEscape(const char* form, unsigned char ch)
{
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), form, unsigned(ch));
    return text.data();
}

}  // namespace

std::string TsvField(std::string_view utf8)
{
    std::string field;
    field.reserve(utf8.size());
    for (char ch : utf8) {
        switch (ch) {
        case '\t':
            field += "\\t";
            break;
        case '\n':
            field += "\\n";
            break;
        case '\r':
            field += "\\r";
            break;
        case '\\':
            field += "\\\\";
            break;
        default:
            if (IsControl(static_cast<unsigned char>(ch)))
                field += HexEscape("\\x%02x", static_cast<unsigned char>(ch));
            else
                field += ch;
        }
    }
    return field;
}

std::string JsonString(std::string_view utf8)
{
    std::string literal = "\"";
    literal.reserve(utf8.size() + 2);
    for (char ch : utf8) {
        switch (ch) {
        case '"':
            literal += "\\\"";
            break;
        case '\\':
            literal += "\\\\";
            break;
        case '\n':
            literal += "\\n";
            break;
        case '\t':
            literal += "\\t";
            break;
        case '\r':
            literal += "\\r";
            break;
        default:
            if (static_cast<unsigned char>(ch) < 0x20)
                literal += HexEscape("\\u%04x", static_cast<unsigned char>(ch));
            else
                literal += ch;
        }
    }
    literal += '"';
    return literal;
}

std::string WithoutControls(std::string_view utf8)
{
    std::string text;
    text.reserve(utf8.size());
    for (size_t at = 0; at < utf8.size(); ++at) {
        const auto ch = static_cast<unsigned char>(utf8[at]);
        // C1 controls are 0xC2 0x80 to 0xC2 0x9F in UTF-8.
        const bool c1 = ch == 0xC2 && at + 1 < utf8.size() &&
            static_cast<unsigned char>(utf8[at + 1]) < 0xA0 &&
            static_cast<unsigned char>(utf8[at + 1]) >= 0x80;
        if (c1)
            ++at;
        text.push_back(c1 || IsControl(ch) ? '?' : char(ch));
    }
    return text;
}

std::string JsonObject(const std::vector<OutputColumn>& columns, const std::vector<std::string>& values)
{
    std::string object = "{";
    for (size_t at = 0; at < values.size() && at < columns.size(); ++at) {
        object.append(at ? ", " : "").append(JsonString(columns[at].name)).append(": ");
        if (columns[at].number)
            object.append(values[at].empty() ? "null" : values[at]);
        else
            object.append(JsonString(values[at]));
    }
    return object + '}';
}

TableOutput::TableOutput(std::ostream& out, OutputFormat format, std::vector<OutputColumn> columns)
    : m_out(out), m_format(format), m_columns(std::move(columns))
{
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
    if (m_format == OutputFormat::Tsv) {
        for (size_t at = 0; at < values.size(); ++at)
            m_out << (at ? "\t" : "") << TsvField(values[at]);
        m_out << '\n';
    } else if (m_format == OutputFormat::Json) {
        m_out << (m_first ? "\n  " : ",\n  ") << JsonObject(m_columns, values);
    }
    m_first = false;
}

void TableOutput::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_format == OutputFormat::Json)
        m_out << (m_first ? "]\n" : "\n]\n");
}

DescriptorOutput::DescriptorOutput(int descriptor) : m_descriptor(descriptor), m_buffer(size_t(64) << 10)
{
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
}

DescriptorOutput::~DescriptorOutput()
{
    writeBuffered();
}

bool DescriptorOutput::writeBuffered()
{
    const char* from = pbase();
    const char* const end = pptr();
    while (m_error == 0 && from < end) {
        const ssize_t written = ::write(m_descriptor, from, size_t(end - from));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            m_error = written < 0 ? errno : EIO;
        else
            from += written;
    }
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
    return m_error == 0;
}

DescriptorOutput::int_type DescriptorOutput::overflow(int_type ch)
{
    if (!writeBuffered())
        return traits_type::eof();
    if (!traits_type::eq_int_type(ch, traits_type::eof()))
        sputc(traits_type::to_char_type(ch));
    return traits_type::not_eof(ch);
}

int DescriptorOutput::sync()
{
    return writeBuffered() ? 0 : -1;
}

int DescriptorOutput::close()
{
    writeBuffered();
    if (m_descriptor >= 0 && ::close(m_descriptor) != 0 && m_error == 0)
        m_error = errno;
    m_descriptor = -1;
    return m_error;
}

}  // namespace vdx
