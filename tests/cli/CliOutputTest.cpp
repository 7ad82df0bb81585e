#include "cli/CliOutput.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <sstream>

namespace vdx {
namespace {

TEST(CliOutput, EscapesEachFormatsOwnWay)
{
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
    EXPECT_EQ(ParseOutputFormat("JSON"), std::nullopt);
    EXPECT_EQ(ParseOutputFormat(""), std::nullopt);
}

TEST(CliOutput, TablesAreValidTsvAndJson)
{
    const std::string name = "a\tb\nc\\d";
    const std::vector<OutputColumn> columns = {{"name"}, {"size", true}};
    std::ostringstream tsv;
    {
        TableOutput table(tsv, OutputFormat::Tsv, columns);
        table.row({name, "12"});
        table.row({"x", ""});
    }
    EXPECT_EQ(tsv.str(), "name\tsize\na\\tb\\nc\\\\d\t12\nx\t\n");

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

}  // namespace
}  // namespace vdx
