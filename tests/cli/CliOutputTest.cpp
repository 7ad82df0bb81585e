// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/CliOutput.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sstream>
#include <unistd.h>

namespace vdx {
namespace {

// Runs the same text through the three escapers, since each format has its own idea of what may
// stand in a line: tsv writes backslash codes, json its own escapes, and the terminal form puts
// "?" where a control character was.
TEST(CliOutput, EscapesEachFormatsOwnWay)
{
    // A backslash is doubled for tsv and json, where it starts an escape, but left alone for the
    // terminal. DEL shows a difference too: json lets it through as it is, tsv writes "\x7f", and
    // the terminal gets "?". A control character of two UTF-8 bytes becomes a single "?", not two.
    struct Case {
        std::string text;
        const char* tsv;
        const char* json;
        const char* terminal;
    } cases[] = {
        {"plain", "plain", "\"plain\"", "plain"},
        {"a\tb", "a\\tb", "\"a\\tb\"", "a?b"},
        {"a\nb\r", "a\\nb\\r", "\"a\\nb\\r\"", "a?b?"},
        {"C:\\x", "C:\\\\x", "\"C:\\\\x\"", "C:\\x"},
        {"\"q\"", "\"q\"", "\"\\\"q\\\"\"", "\"q\""},
        {"esc\x1b[1m", "esc\\x1b[1m", "\"esc\\u001b[1m\"", "esc?[1m"},
        {"del\x7f", "del\\x7f", "\"del\x7f\"", "del?"},
        {"\xC3\xA5sa", "\xC3\xA5sa", "\"\xC3\xA5sa\"", "\xC3\xA5sa"},
        // U+0090 and U+009D start terminal commands too; U+00A0 is a space.
        {"a\xC2\x90z\xC2\x9D\xC2\xA0", "a\xC2\x90z\xC2\x9D\xC2\xA0", "\"a\xC2\x90z\xC2\x9D\xC2\xA0\"",
         "a?z?\xC2\xA0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TsvField(c.text), c.tsv) << c.text;
        EXPECT_EQ(JsonString(c.text), c.json) << c.text;
        EXPECT_EQ(WithoutControls(c.text), c.terminal) << c.text;
    }
}

TEST(CliOutput, ParsesFormatNames)
{
    EXPECT_EQ(ParseOutputFormat("text"), OutputFormat::Text);
    EXPECT_EQ(ParseOutputFormat("tsv"), OutputFormat::Tsv);
    EXPECT_EQ(ParseOutputFormat("json"), OutputFormat::Json);
    // Format names are matched with regard to case, and an unknown or empty name gives no value
    // instead of falling back to text.
    EXPECT_EQ(ParseOutputFormat("JSON"), std::nullopt);
    EXPECT_EQ(ParseOutputFormat(""), std::nullopt);
}

TEST(CliOutput, TablesAreValidTsvAndJson)
{
    const std::string name = "a\tb\nc\\d";
    // The second column is marked as a number: json then writes 12 without quotes and an empty
    // value as null, while tsv leaves the field empty.
    const std::vector<OutputColumn> columns = {{"name"}, {"size", true}};
    std::ostringstream tsv;
    {
        // The table lives in a block of its own so that it is destroyed before its text is read.
        // No call but row is made, so whatever ends the output must be written by then.
        TableOutput table(tsv, OutputFormat::Tsv, columns);
        table.row({name, "12"});
        table.row({"x", ""});
    }
    EXPECT_EQ(tsv.str(), "name\tsize\na\\tb\\nc\\\\d\t12\nx\t\n");

    // Zero rows are tried as well, because the output must still be an empty array and not an
    // empty text, which no parser would accept.
    for (size_t rows : {0, 2}) {
        std::ostringstream json;
        {
            TableOutput table(json, OutputFormat::Json, columns);
            if (rows) {
                table.row({name, "12"});
                table.row({"x", ""});
            }
        }
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json.str()), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << json.str();
        ASSERT_TRUE(document.isArray());
        ASSERT_EQ(size_t(document.array().size()), rows);
        if (rows) {
            EXPECT_EQ(document.array()[0].toObject()["name"].toString().toStdString(), name);
            EXPECT_EQ(document.array()[0].toObject()["size"].toInteger(), 12);
            EXPECT_TRUE(document.array()[1].toObject()["size"].isNull());
        }
    }
}

// Everything written arrives, in order, also beyond one buffer.
TEST(DescriptorOutput, WritesEverythingToTheDescriptor)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
    const std::string line(1000, 'x');
    std::string received;
    // Reads until the pipe is empty. The reading end does not block, so read then returns -1 and
    // the loop ends; a blocking end would wait forever while the writing end is still open.
    auto drain = [&] {
        char buffer[65536];
        for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;)
            received.append(buffer, size_t(got));
    };
    {
        DescriptorOutput output(ends[1]);
        std::ostream out(&output);
        for (int i = 0; i < 60; ++i)
            out << line << '\n';  // 60 KB, within the pipe's room
        // The 60 lines of 1001 bytes are flushed and drained before more is written, so the test
        // also covers output that follows an earlier flush, and the pipe cannot fill up with
        // nobody reading.
        out.flush();
        drain();
        out << "end\n";
        EXPECT_EQ(output.close(), 0);
    }
    drain();
    ::close(ends[0]);
    std::string expected;
    for (int i = 0; i < 60; ++i)
        expected += line + '\n';
    EXPECT_EQ(received, expected + "end\n");
}

// A full disk: the first error is kept and the stream fails.
TEST(DescriptorOutput, KeepsTheFirstWriteError)
{
    // Writing to this device fails with ENOSPC on Linux; where it does not exist the test is
    // skipped.
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (full < 0)
        GTEST_SKIP() << "no /dev/full";
    DescriptorOutput output(full);
    std::ostream out(&output);
    // The flush is what forces the write, since five bytes would otherwise wait in the buffer and
    // the stream would still look good.
    out << "lost\n" << std::flush;
    EXPECT_FALSE(out.good());
    EXPECT_EQ(output.error(), ENOSPC);
    // Closing reports the earlier write error again, so a caller who checks nothing but close
    // still learns of it.
    EXPECT_EQ(output.close(), ENOSPC);

    DescriptorOutput unused(-1);
    EXPECT_EQ(unused.close(), 0);  // nothing written, nothing to report
}

}  // namespace
}  // namespace vdx
