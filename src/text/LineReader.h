#pragma once

#include "text/Error.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vdx {

// Streams a text file line by line in large blocks.
// A line ends at CR or CR LF, and the terminator is not part of it; a lone LF
// stays inside the line; a last line without terminator is still read.
// The returned view stays valid until the next call.
class LineReader {
public:
    static constexpr size_t kDefaultBlockSize = size_t(256) << 10;

    explicit LineReader(size_t blockSize = kDefaultBlockSize) : m_blockSize(blockSize) {}
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;
    ~LineReader();

    // Reading starts at byte startAt, which must be where a line starts.
    MaybeError open(const std::filesystem::path& path, uint64_t startAt = 0);
    void close();
    bool isOpen() const { return m_fd >= 0; }

    // Returns false at the end of the file or on a read error (see error()).
    bool next(std::string_view& line);

    // Hands out the unread part of the file as a run of whole lines: it
    // starts where a line starts and ends just after a line terminator, or at
    // the end of the file after a last line without one. Readers that skip
    // most lines scan a block at once; LineBlock.h splits it into the same
    // lines next() gives. The view stays valid until the next call. Returns
    // false at the end of the file or on a read error (see error()).
    bool nextBlock(std::string_view& block);

    // The offset in the file of the next byte not yet handed out.
    uint64_t position() const { return m_position - (m_end - m_begin); }

    // Called with the bytes of every read from the file, in order, before
    // they are split into lines: a copy of the file made while it is read.
    using ReadTap = std::function<void(std::string_view bytes)>;
    void setReadTap(ReadTap tap) { m_tap = std::move(tap); }

    // True once every byte of the file has been handed out.
    bool atEnd();

    const MaybeError& error() const { return m_error; }

    // For tests: read from memory instead of a file.
    void openBuffer(std::string_view content);

private:
    bool fill();

    size_t m_blockSize;
    uint64_t m_position = 0;  // of the byte after the last one read
    int m_fd = -1;
    std::string m_path;
    std::vector<char> m_buffer;
    size_t m_begin = 0;
    size_t m_end = 0;
    bool m_eof = false;
    bool m_skipLeadingLf = false;
    MaybeError m_error;
    ReadTap m_tap;
};

// Reads a whole text file. Used for small files such as templates.
Expected<std::string> ReadWholeFile(const std::filesystem::path& path);

} // namespace vdx
