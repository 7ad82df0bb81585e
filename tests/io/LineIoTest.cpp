// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "io/LineBlock.h"
#include "io/LineReader.h"
#include "io/LineWriter.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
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
        {"a\nb\r\n", {"a\nb"}},  // a lone LF stays inside the line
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

// The lines of every block, split with the LineBlock.h helpers.
std::vector<std::string> ReadAllByBlocks(LineReader& reader)
{
    std::vector<std::string> lines;
    std::string_view block;
    while (reader.nextBlock(block)) {
        for (size_t from = 0; from < block.size();) {
            const size_t end = LineEndIn(block, from);
            lines.emplace_back(block.substr(from, end - from));
            from = NextLineStart(block, end);
        }
    }
    return lines;
}

class LineFileTest : public ::testing::Test {
protected:
    vdx::testing::TempDir m_dir;
};

TEST_F(LineFileTest, WrittenLinesEndInCrLfAndReadBack)
{
    LineWriter writer;
    ASSERT_FALSE(testing::CreateForWriting(writer, m_dir / "out.txt"));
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

// The writer's block fills and empties many times over: lines that end
// right at its edge or run past it, one longer than the whole block, and
// raw pieces between them, all land in order.
TEST_F(LineFileTest, WrittenLinesCrossTheWritersBlockInOrder)
{
    std::string expected;
    LineWriter writer;
    ASSERT_FALSE(testing::CreateForWriting(writer, m_dir / "big.txt"));
    for (size_t i = 0; i < 40000; ++i) {
        const std::string line(i % 97, char('a' + i % 26));
        writer.writeLine(line);
        expected += line + "\r\n";
        if (i % 1000 == 0) {
            writer.write("raw|");
            expected += "raw|";
        }
        if (i == 20000) {
            const std::string huge(size_t(3) << 20, 'h');
            writer.writeLine(huge);
            expected += huge + "\r\n";
        }
    }
    ASSERT_FALSE(writer.close());
    Expected<std::string> content = ReadWholeFile(m_dir / "big.txt");
    ASSERT_TRUE(content);
    EXPECT_TRUE(*content == expected) << content->size() << " bytes instead of " << expected.size();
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
    std::string pad(LineReader::kDefaultBlockSize - 1, 'p');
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

// Blocks hold whole lines whatever the block size: a CR at a block's end
// with its LF in the next read, lines longer than a block, a last line
// without terminator. Switching from next() to blocks loses nothing.
TEST_F(LineFileTest, BlocksSplitIntoTheSameLinesAsNext)
{
    const std::string contents[] = {
        "",
        "a",
        "a\r\n",
        "a\rb\r",
        "a\nb\r\n",
        "a\r\n\r\nb",
        "\r\n",
        "a\r\r\n",
        "a\n",
        "/vdx11/\r\n<CD1>\r\n:\\a.mp3/1\r:\\b\nc/2\r\n\r\n</end of file/>\r\nno terminator",
        "\r\n\n\r\r\n\n\n\rx\r\n",
    };
    int index = 0;
    for (const std::string& content : contents) {
        const std::filesystem::path file = m_dir / ("c" + std::to_string(index++));
        std::ofstream(file, std::ios::binary) << content;
        LineReader plain;
        ASSERT_FALSE(plain.open(file));
        const std::vector<std::string> expected = ReadAll(plain);
        for (size_t blockSize : {size_t(1), size_t(2), size_t(3), size_t(5), size_t(8), size_t(64)}) {
            LineReader blocks(blockSize);
            ASSERT_FALSE(blocks.open(file));
            EXPECT_EQ(ReadAllByBlocks(blocks), expected) << "content " << index << ", block " << blockSize;

            // The first line by next(), the rest by blocks.
            LineReader mixed(blockSize);
            ASSERT_FALSE(mixed.open(file));
            std::vector<std::string> lines;
            std::string_view first;
            if (mixed.next(first))
                lines.emplace_back(first);
            for (const std::string& line : ReadAllByBlocks(mixed))
                lines.push_back(line);
            EXPECT_EQ(lines, expected) << "content " << index << ", block " << blockSize;
        }
    }
}

TEST_F(LineFileTest, ReadingARangeEndsWhereItIsToldAsAtTheFilesEnd)
{
    const std::filesystem::path file = m_dir / "range";
    std::ofstream(file, std::ios::binary) << "ab\r\ncd\r\nef\rgh";
    struct Case {
        uint64_t from;
        uint64_t to;
        std::vector<std::string> lines;
    } cases[] = {
        {0, 4, {"ab"}},         {4, 8, {"cd"}}, {4, 11, {"cd", "ef"}},
        {8, 100, {"ef", "gh"}}, {0, 0, {}},     {11, 11, {}},
    };
    for (const Case& c : cases) {
        for (size_t blockSize : {size_t(1), size_t(3), size_t(64)}) {
            LineReader byBlocks(blockSize);
            ASSERT_FALSE(byBlocks.open(file, c.from));
            byBlocks.setEndAt(c.to);
            EXPECT_EQ(ReadAllByBlocks(byBlocks), c.lines) << c.from << "-" << c.to << ", block " << blockSize;
            EXPECT_FALSE(byBlocks.error());
            LineReader byLines(blockSize);
            ASSERT_FALSE(byLines.open(file, c.from));
            byLines.setEndAt(c.to);
            EXPECT_EQ(ReadAll(byLines), c.lines) << c.from << "-" << c.to << ", block " << blockSize;
        }
    }
}

TEST(LineBlock, FindsLineStartsAsTheReaderDoes)
{
    const std::string_view block = "<a>\r\nx<b\r<c\n<d\r\n\n<e\r\r\n<f";
    EXPECT_EQ(NextLineBeginningWith(block, 0, '<'), 0u);
    EXPECT_EQ(NextLineBeginningWith(block, 5, '<'), 9u);  // "x<b" does not begin with "<"
    EXPECT_EQ(NextLineBeginningWith(block, 16, '<'), 22u);  // "\n<e" begins with LF, "" after it
    EXPECT_EQ(NextLineBeginningWith(block, 16, 'q'), block.size());
    EXPECT_EQ(LineStartOf(block, 0, 7), 5u);
    EXPECT_EQ(LineStartOf(block, 5, 12), 9u);  // the LF inside "<c\n<d" ends no line
    EXPECT_EQ(LineStartOf(block, 0, 2), 0u);
}

TEST(LineBlock, FindsTheFirstCrWithoutItsLf)
{
    const std::string crLf = [] {
        std::string lines;
        for (int i = 0; i < 20; ++i)
            lines += "line " + std::to_string(i) + "\r\n";
        return lines;
    }();
    struct Case {
        std::string block;
        size_t lone;  // npos: none
    } const cases[] = {
        {crLf, std::string::npos},
        {crLf + "x\ry\r\n", crLf.size() + 1},
        {"a\rb" + crLf, 1},
        {crLf + "z\r", crLf.size() + 1},  // its LF would lie past the block
        {crLf + "\n\n\r\n" + crLf, std::string::npos},
        {std::string(40, 'q') + "\r" + crLf, 40},
    };
    for (const Case& c : cases) {
        const size_t expected = c.lone == std::string::npos ? c.block.size() : c.lone;
        EXPECT_EQ(FirstLoneCr(c.block, 0, c.block.size()), expected) << c.block;
        for (size_t from = 0; from < c.block.size(); from += 7) {
            const size_t to = std::min(c.block.size(), from + 23);
            const size_t inside = expected >= from && expected < to ? expected : to;
            EXPECT_EQ(FirstLoneCr(c.block, from, to), inside) << c.block << " " << from;
        }
    }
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

        // Read by blocks, with blocks small and large, the same line stops it.
        for (size_t blockSize : {size_t(4), size_t(64), size_t(4096)}) {
            LineReader blocks(blockSize);
            blocks.setMaxLineLength(8);
            ASSERT_FALSE(blocks.open(m_dir / "long.txt"));
            ReadAllByBlocks(blocks);
            ASSERT_TRUE(blocks.error()) << c.content.substr(0, 20) << ", block " << blockSize;
            EXPECT_TRUE(blocks.lineTooLong());
            EXPECT_NE(blocks.error()->message.find(c.lineNumber), std::string::npos)
                << blocks.error()->message;
        }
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
        {"renamed over",
         [&] {
             std::ofstream(m_dir / "new.txt", std::ios::binary) << "new\r\n";
             std::filesystem::rename(m_dir / "new.txt", file);
         },
         false},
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
    ASSERT_FALSE(testing::CreateForWriting(writer, "/dev/full"));
    writer.writeLine("a line that cannot be stored");
    MaybeError error = writer.close();
    ASSERT_TRUE(error);
    EXPECT_NE(error->message.find("/dev/full"), std::string::npos);
}

}  // namespace
}  // namespace vdx
