// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace vdx {

// How a command prints its rows: for a person (the command's own layout),
// tab-separated with a header line, or as one JSON array of objects.
enum class OutputFormat { Text, Tsv, Json };

// "text", "tsv", "json"; nothing for anything else.
std::optional<OutputFormat> ParseOutputFormat(std::string_view name);

// A value in a tab-separated line: tabs, line breaks, other control
// characters and backslashes escaped ("\t", "\n", "\r", "\\", "\x1b").
std::string TsvField(std::string_view utf8);

// A JSON string literal, quotes included; the text must be UTF-8.
std::string JsonString(std::string_view utf8);
// The same two appended to out.
void AppendTsvField(std::string_view utf8, std::string& out);
void AppendJsonString(std::string_view utf8, std::string& out);

// Control characters as "?", for text meant for a terminal: those of
// ASCII and the C1 ones (U+0080 to U+009F), which some terminals obey too.
std::string WithoutControls(std::string_view utf8);
void AppendWithoutControls(std::string_view utf8, std::string& out);

// One column of a table: its name in the header line and JSON member, and
// whether its values are numbers (written bare in JSON).
struct OutputColumn {
    std::string_view name;
    bool number = false;
    // A text whose empty value means "not known": null in JSON.
    bool nullWhenEmpty = false;
};

// One JSON object: a member per column, numbers bare (null when empty).
std::string JsonObject(const std::vector<OutputColumn>& columns, const std::vector<std::string>& values);

// Writes rows of UTF-8 values as tsv or json, streaming: nothing is held
// but the current row. For OutputFormat::Text the caller prints its own
// layout and does not use this.
//
// A table made in two parts at once (a search reading a catalogue in two
// parts) has a Continuation for its second part: no header or "[", and no
// end. Its rows read as those of a table of their own; they follow the
// first part's rows after separatorBefore(), and the first part ends with
// finishAfter(continuation).
enum class TablePart { Whole, Continuation };

class TableOutput {
public:
    TableOutput(std::ostream& out, OutputFormat format, std::vector<OutputColumn> columns,
                TablePart part = TablePart::Whole);
    ~TableOutput();  // ends the JSON array
    TableOutput(const TableOutput&) = delete;
    TableOutput& operator=(const TableOutput&) = delete;

    void row(const std::vector<std::string>& values);
    void row(std::initializer_list<std::string_view> values);
    void finish();
    void finishAfter(const TableOutput& continuation);

    bool hasRows() const { return !m_first; }
    // What goes between this part's last row and a continuation's first.
    std::string_view separatorBefore() const;

private:
    std::ostream& m_out;
    OutputFormat m_format;
    std::vector<OutputColumn> m_columns;
    std::vector<std::string> m_jsonKeys;
    void row(const std::string_view* values, size_t count);

    bool m_first = true;
    bool m_finished = false;
    bool m_continuation = false;
    std::string m_line;
};

// The program's standard output, written in large blocks to a file
// descriptor. Keeps the first write error (an errno value) so the program
// can say that its output was lost; what comes after it is dropped.
class DescriptorOutput final : public std::streambuf {
public:
    explicit DescriptorOutput(int descriptor);
    DescriptorOutput(const DescriptorOutput&) = delete;
    DescriptorOutput& operator=(const DescriptorOutput&) = delete;
    ~DescriptorOutput() override;

    // Writes what is buffered and closes the descriptor: some file systems
    // report a failed write only then. Returns the first error, 0 for none.
    int close();
    int error() const { return m_error; }

protected:
    int_type overflow(int_type ch) override;
    int sync() override;

private:
    bool writeBuffered();

    int m_descriptor;
    std::vector<char> m_buffer;
    int m_error = 0;
};

}  // namespace vdx
