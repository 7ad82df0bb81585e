#include "cli/CliOutput.h"

#include <array>
#include <cstdio>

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
    std::string text(utf8);
    for (char& ch : text)
        if (IsControl(static_cast<unsigned char>(ch)))
            ch = '?';
    return text;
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
        m_out << (m_first ? "\n  {" : ",\n  {");
        for (size_t at = 0; at < values.size() && at < m_columns.size(); ++at) {
            m_out << (at ? ", " : "") << JsonString(m_columns[at].name) << ": ";
            if (m_columns[at].number && !values[at].empty())
                m_out << values[at];
            else if (m_columns[at].number)
                m_out << "null";
            else
                m_out << JsonString(values[at]);
        }
        m_out << '}';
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

}  // namespace vdx
