// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/Error.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vdx {

// Streams a text file line by line in large blocks.
// A line ends at CR or CR LF, and the terminator is not part of it; a lone LF
// stays inside the line; a last line without terminator is still read.
// The returned view stays valid until the next call.
//
// Memory stays bounded whatever the file holds: a line longer than the
// limit ends the reading with an error instead of growing the buffer (the
// buffer never exceeds about twice the limit). And a file that changes
// size or time while it is read to its end is reported, since its lines
// may then mix old and new content.
class LineReader {
public:
    // Far above any real line: a path from a scan is at most a few
    // thousand bytes, a mirror name or a language text a line typed by hand.
    static constexpr size_t kDefaultMaxLineLength = size_t(4) << 20;
    static constexpr size_t kDefaultBlockSize = size_t(1) << 20;
    // For readers that stop after a few lines, and for scans running on
    // both cores: fresh memory is costly to touch on some machines.
    static constexpr size_t kSmallBlockSize = size_t(64) << 10;
    static constexpr size_t kSharedCoreBlockSize = size_t(256) << 10;

    explicit LineReader(size_t blockSize = kDefaultBlockSize);
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;
    ~LineReader();

    // Reading starts at byte startAt, which must be where a line starts.
    // Only a regular file is read: a fifo or a device is refused at once.
    MaybeError open(const std::filesystem::path& path, uint64_t startAt = 0);
    // Reads from a descriptor it now owns, from its current position;
    // name is what messages call the file.
    MaybeError attach(int fd, const std::filesystem::path& name);
    // Reads the file behind a descriptor the caller keeps, from its first
    // byte, through a descriptor of its own.
    MaybeError readFromStart(int fd, const std::filesystem::path& name);
    void close();
    bool isOpen() const { return m_fd >= 0; }

    // Applies from the next line on; at least 1.
    void setMaxLineLength(size_t bytes);
    // Reading ends before byte endAt, as if the file ended there; it must be
    // where a line starts. Set after open().
    void setEndAt(uint64_t endAt) { m_endAt = endAt; }

    // Returns false at the end of the file or on a read error (see error()).
    bool next(std::string_view& line);

    // Hands out the unread part of the file as a run of whole lines: it
    // starts where a line starts and ends just after a line terminator, or at
    // the end of the file after a last line without one. Readers that skip
    // most lines scan a block at once; LineBlock.h splits it into the same
    // lines next() gives. The view stays valid until the next call. Returns
    // false at the end of the file, on a read error or at a line longer than
    // the limit (see error()).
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
    // The reading ended at a line longer than the limit.
    bool lineTooLong() const { return m_lineTooLong; }

    // For tests: read from memory instead of a file.
    void openBuffer(std::string_view content);

private:
    MaybeError start();
    bool fill();
    size_t pastTerminator(size_t at);
    bool failLongLine(uint64_t lineStart);
    uint64_t terminatorsBefore(uint64_t offset) const;
    std::optional<size_t> longLineIn(std::string_view block) const;
    void checkUnchanged();

    int m_fd = -1;
    std::string m_path;
    size_t m_blockSize;
    size_t m_maxLineLength = kDefaultMaxLineLength;
    std::vector<char> m_buffer;
    size_t m_begin = 0;
    size_t m_end = 0;
    uint64_t m_position = 0;  // of the byte after the last one read
    uint64_t m_endAt = UINT64_MAX;
    bool m_eof = false;
    bool m_skipLeadingLf = false;
    bool m_lineTooLong = false;
    // Size and modification time when opened.
    int64_t m_openedSize = -1;
    int64_t m_openedTimeNs = 0;
    MaybeError m_error;
    ReadTap m_tap;
};

// Reads a whole text file. Used for small files such as templates.
Expected<std::string> ReadWholeFile(const std::filesystem::path& path);

// Where a second reader can take over a file of size bytes, for two
// threads that read a half each: the first line start from the middle on,
// before the last quarter, that find gives. find(block, from) looks through
// a run of whole lines from the line start from, and returns a line start
// in it or the block's size. Nothing when none comes or the file cannot be
// read.
std::optional<uint64_t> LineStartPastMiddle(const std::filesystem::path& file, uint64_t size,
                                            const std::function<size_t(std::string_view block, size_t from)>& find);

}  // namespace vdx
