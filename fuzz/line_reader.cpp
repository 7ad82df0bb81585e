// LineReader over any bytes, with small blocks and small line limits so
// that block edges and the limit are met often: it must hand out exactly
// the lines of the plain rule, and stop with an error at the first line
// longer than the limit.

#include "FuzzSupport.h"
#include "text/LineReader.h"

using namespace vdx;

namespace {

void CheckReader(LineReader& reader, std::string_view content, size_t limit)
{
    std::vector<std::string_view> expected = fuzz::SplitLines(content);
    std::string_view line;
    for (std::string_view wanted : expected) {
        if (wanted.size() > limit) {
            VDX_FUZZ_CHECK(!reader.next(line));
            VDX_FUZZ_CHECK(reader.lineTooLong());
            VDX_FUZZ_CHECK(reader.error().has_value());
            return;
        }
        VDX_FUZZ_CHECK(reader.next(line));
        VDX_FUZZ_CHECK(line == wanted);
    }
    VDX_FUZZ_CHECK(reader.atEnd());
    VDX_FUZZ_CHECK(!reader.next(line));
    VDX_FUZZ_CHECK(!reader.error());
}

} // namespace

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
    return 0;
}
