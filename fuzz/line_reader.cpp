// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// LineReader over any bytes, with small blocks and small line limits so
// that block edges and the limit are met often: line by line or in blocks
// of lines, it must hand out exactly the lines of the plain rule, and stop
// with an error naming the first line longer than the limit.

#include "FuzzSupport.h"
#include "io/LineBlock.h"
#include "io/LineReader.h"

using namespace vdx;

namespace {

void CheckReader(LineReader& reader, std::string_view content, size_t limit)
{
    std::vector<std::string_view> expected = fuzz::SplitLines(content);
    std::string_view line;
    for (size_t i = 0; i < expected.size(); ++i) {
        const std::string_view wanted = expected[i];
        if (wanted.size() > limit) {
            VDX_FUZZ_CHECK(!reader.next(line));
            VDX_FUZZ_CHECK(reader.lineTooLong());
            VDX_FUZZ_CHECK(reader.error().has_value());
            const std::string number = " line " + std::to_string(i + 1) + " ";
            VDX_FUZZ_CHECK(reader.error()->message.find(number) != std::string::npos);
            return;
        }
        VDX_FUZZ_CHECK(reader.next(line));
        VDX_FUZZ_CHECK(line == wanted);
    }
    VDX_FUZZ_CHECK(reader.atEnd());
    VDX_FUZZ_CHECK(!reader.next(line));
    VDX_FUZZ_CHECK(!reader.error());
}

// Blocks hand out whole lines; at a line longer than the limit the reading
// stops, possibly before lines of the same block.
void CheckBlocks(LineReader& reader, std::string_view content, size_t limit)
{
    const std::vector<std::string_view> expected = fuzz::SplitLines(content);
    size_t firstLong = expected.size();
    for (size_t i = 0; i < expected.size() && firstLong == expected.size(); ++i)
        if (expected[i].size() > limit)
            firstLong = i;
    size_t count = 0;
    std::string_view block;
    while (reader.nextBlock(block)) {
        VDX_FUZZ_CHECK(!block.empty());
        for (size_t from = 0; from < block.size();) {
            const size_t end = LineEndIn(block, from);
            VDX_FUZZ_CHECK(count < firstLong);
            VDX_FUZZ_CHECK(block.substr(from, end - from) == expected[count]);
            ++count;
            from = NextLineStart(block, end);
        }
    }
    if (firstLong < expected.size()) {
        VDX_FUZZ_CHECK(reader.lineTooLong());
        VDX_FUZZ_CHECK(reader.error().has_value());
        const std::string number = " line " + std::to_string(firstLong + 1) + " ";
        VDX_FUZZ_CHECK(reader.error()->message.find(number) != std::string::npos);
    } else {
        VDX_FUZZ_CHECK(count == expected.size());
        VDX_FUZZ_CHECK(!reader.error());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzInput input(data, size);
    const size_t blockSize = 1 + input.byte() % 64;
    const uint8_t limitByte = input.byte();
    const size_t limit = limitByte == 0 ? LineReader::kDefaultMaxLineLength : limitByte;
    const std::string_view content = input.rest();

    LineReader fromFile(blockSize);
    fromFile.setMaxLineLength(limit);
    VDX_FUZZ_CHECK(!fromFile.open(fuzz::WriteFile(fuzz::ScratchFolder() / "lines.txt", content)));
    CheckReader(fromFile, content, limit);

    LineReader fromMemory;
    fromMemory.setMaxLineLength(limit);
    fromMemory.openBuffer(content);
    CheckReader(fromMemory, content, limit);

    LineReader inBlocks(blockSize);
    inBlocks.setMaxLineLength(limit);
    VDX_FUZZ_CHECK(!inBlocks.open(fuzz::ScratchFolder() / "lines.txt"));
    CheckBlocks(inBlocks, content, limit);
    return 0;
}
