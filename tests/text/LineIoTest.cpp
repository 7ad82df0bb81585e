#include "text/LineReader.h"
#include "text/LineWriter.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace vdx {
namespace {

std::vector<std::string> ReadAll(LineReader& reader)
{
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.next(line))
        lines.emplace_back(line);
    return lines;
}

struct SplitCase {
    std::string content;
    std::vector<std::string> lines;
};

TEST(LineReader, SplitsLinesAtCrAndCrLf)
{
    const SplitCase cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\nb\r\n", {"a\nb"}},          // a lone LF stays inside the line
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"a\r\r\n", {"a", ""}},
        {"a\n", {"a\n"}},
        {"last line without terminator", {"last line without terminator"}},
    };
    for (const SplitCase& c : cases) {
        LineReader reader;
        reader.openBuffer(c.content);
        EXPECT_EQ(ReadAll(reader), c.lines) << "content: " << c.content;
    }
}

class LineFileTest : public ::testing::Test {
protected:
    vdx::testing::TempDir m_dir;
};

TEST_F(LineFileTest, WrittenLinesEndInCrLfAndReadBack)
{
    LineWriter writer;
    ASSERT_FALSE(writer.open(m_dir / "out.txt"));
    writer.writeLine("/vdx11/");
    writer.writeLine("");
    writer.writeLine("a\nb");
    ASSERT_FALSE(writer.close());

    auto content = ReadWholeFile(m_dir / "out.txt");
    ASSERT_TRUE(content);
    EXPECT_EQ(*content, "/vdx11/\r\n\r\na\nb\r\n");

    LineReader reader;
    ASSERT_FALSE(reader.open(m_dir / "out.txt"));
    EXPECT_EQ(ReadAll(reader), (std::vector<std::string>{"/vdx11/", "", "a\nb"}));
}

// Lines that straddle block boundaries, a CR at the very end of a block and
// lines longer than a block all come back whole.
TEST_F(LineFileTest, LinesAcrossBlockBoundariesComeBackWhole)
{
    std::vector<std::string> expected;
    std::string content;
    for (int i = 0; i < 120000; ++i) {
        std::string line(size_t(i % 37), char('a' + i % 26));
        line += std::to_string(i);
        expected.push_back(line);
        content += line;
        content += (i % 3 == 0) ? "\r" : "\r\n";
    }
    std::string longLine(3u << 20, 'x');
    expected.push_back(longLine);
    content += longLine + "\r\n";
    // A CR as the last byte of the first block, its LF as the first of the next.
    std::string pad(size_t(1 << 20) - 1, 'p');
    std::string crAtBlockEnd = pad + "\r\nnext";
    {
        std::ofstream(m_dir / "big.txt", std::ios::binary) << content;
        std::ofstream(m_dir / "edge.txt", std::ios::binary) << crAtBlockEnd;
    }
    LineReader reader;
    ASSERT_FALSE(reader.open(m_dir / "big.txt"));
    EXPECT_EQ(ReadAll(reader), expected);
    EXPECT_FALSE(reader.error());

    ASSERT_FALSE(reader.open(m_dir / "edge.txt"));
    EXPECT_EQ(ReadAll(reader), (std::vector<std::string>{pad, "next"}));
}

// A line longer than the limit ends the reading with an error naming the
// file and the line, whether it ends in a CR, at the end of the file, or
// runs on for many blocks; the lines before it come out as usual.
TEST_F(LineFileTest, ALineLongerThanTheLimitEndsTheReading)
{
    struct Case {
        std::string content;
        std::vector<std::string> lines;  // handed out before the error
        const char* lineNumber;
    } const cases[] = {
        {"12345678\r\n123456789\r\nnext\r\n", {"12345678"}, "line 2 "},
        {"a\rb\n\n\n\n\n\n\n\n", {"a"}, "line 2 "},
        {std::string(1000, 'x'), {}, "line 1 "},
        {"ok\r\n" + std::string(1000, 'x') + "\r\n", {"ok"}, "line 2 "},
    };
    for (const Case& c : cases) {
        {
            std::ofstream(m_dir / "long.txt", std::ios::binary) << c.content;
        }
        LineReader reader(4);  // tiny blocks: the line runs over many of them
        reader.setMaxLineLength(8);
        ASSERT_FALSE(reader.open(m_dir / "long.txt"));
        EXPECT_EQ(ReadAll(reader), c.lines) << c.content.substr(0, 20);
        ASSERT_TRUE(reader.error());
        EXPECT_TRUE(reader.lineTooLong());
        EXPECT_NE(reader.error()->message.find((m_dir / "long.txt").string()), std::string::npos);
        EXPECT_NE(reader.error()->message.find(c.lineNumber), std::string::npos) << reader.error()->message;
        EXPECT_NE(reader.error()->message.find("longer than 8 bytes"), std::string::npos);
    }
}

// A file rewritten in place while it is read may hand out a mix of old and
// new lines, so the reader says so; one deleted or renamed over meanwhile is
// read whole from the handle the reader holds.
TEST_F(LineFileTest, AFileChangedWhileItIsReadIsReported)
{
    const std::filesystem::path file = m_dir / "cat.txt";
    const std::string content = "one\r\ntwo\r\nthree\r\n";
    struct Case {
        const char* what;
        std::function<void()> meanwhile;
        bool reported;
    } const cases[] = {
        {"rewritten in place", [&] { std::ofstream(file, std::ios::binary) << "other content\r\n"; }, true},
        {"grown", [&] { std::ofstream(file, std::ios::binary | std::ios::app) << "four\r\n"; }, true},
        {"deleted", [&] { std::filesystem::remove(file); }, false},
        {"renamed over", [&] {
             std::ofstream(m_dir / "new.txt", std::ios::binary) << "new\r\n";
             std::filesystem::rename(m_dir / "new.txt", file);
         }, false},
    };
    for (const Case& c : cases) {
        {
            std::ofstream(file, std::ios::binary) << content;
        }
        LineReader reader(4);
        ASSERT_FALSE(reader.open(file));
        std::string_view line;
        ASSERT_TRUE(reader.next(line));
        c.meanwhile();
        std::vector<std::string> rest = ReadAll(reader);
        if (c.reported) {
            ASSERT_TRUE(reader.error()) << c.what;
            EXPECT_NE(reader.error()->message.find("changed while it was being read"), std::string::npos)
                << reader.error()->message;
        } else {
            EXPECT_FALSE(reader.error()) << c.what << ": " << reader.error()->message;
            EXPECT_EQ(rest, (std::vector<std::string>{"two", "three"})) << c.what;
        }
    }
}

TEST_F(LineFileTest, AtEndIsTrueOnlyWhenNothingIsLeft)
{
    {
        std::ofstream(m_dir / "one.txt", std::ios::binary) << "only\r\n";
    }
    LineReader reader;
    ASSERT_FALSE(reader.open(m_dir / "one.txt"));
    EXPECT_FALSE(reader.atEnd());
    std::string_view line;
    ASSERT_TRUE(reader.next(line));
    EXPECT_EQ(line, "only");
    EXPECT_TRUE(reader.atEnd());
    EXPECT_FALSE(reader.next(line));
}

TEST_F(LineFileTest, MissingFileReportsTheFileAndTheReason)
{
    LineReader reader;
    MaybeError error = reader.open(m_dir / "missing.bup");
    ASSERT_TRUE(error);
    EXPECT_NE(error->message.find("missing.bup"), std::string::npos);
    EXPECT_NE(error->message.find("No such file"), std::string::npos);
}

TEST_F(LineFileTest, WriterReportsAFullDisk)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    LineWriter writer;
    ASSERT_FALSE(writer.open("/dev/full"));
    writer.writeLine("a line that cannot be stored");
    MaybeError error = writer.close();
    ASSERT_TRUE(error);
    EXPECT_NE(error->message.find("/dev/full"), std::string::npos);
}

} // namespace
} // namespace vdx
