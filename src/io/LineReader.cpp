// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "io/LineReader.h"

#include "io/LineBlock.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vdx {

namespace {

int64_t ModificationTimeNs(const struct stat& info)
{
    return int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

}  // namespace

LineReader::LineReader(size_t blockSize) : m_blockSize(std::max<size_t>(blockSize, 1))
{
}

LineReader::~LineReader()
{
    close();
}

// A descriptor of a regular file, or an Error: opened without blocking, so
// a fifo with no writer cannot hang the program.
static Expected<int> OpenRegularFile(const std::string& name)
{
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return FileError("open", name, errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        if (S_ISDIR(info.st_mode))
            return FileError("open", name, EISDIR);
        return Error{"Cannot open \"" + name + "\": it is not a regular file"};
    }
    ::fcntl(fd, F_SETFL, O_RDONLY);
    return fd;
}

MaybeError LineReader::open(const std::filesystem::path& path, uint64_t startAt)
{
    close();
    m_path = path.string();
    Expected<int> fd = OpenRegularFile(m_path);
    if (!fd)
        return m_error = fd.error();
    m_fd = *fd;
    if (MaybeError error = start())
        return error;
    m_position = startAt;
    if (startAt > 0 && ::lseek(m_fd, off_t(startAt), SEEK_SET) < 0) {
        m_error = FileError("read", m_path, errno);
        ::close(m_fd);
        m_fd = -1;
        return m_error;
    }
    return std::nullopt;
}

MaybeError LineReader::attach(int fd, const std::filesystem::path& name)
{
    close();
    m_path = name.string();
    if (fd < 0)
        return m_error = FileError("read", m_path, EBADF);
    m_fd = fd;
    const off_t at = ::lseek(m_fd, 0, SEEK_CUR);
    m_position = at > 0 ? uint64_t(at) : 0;
    return start();
}

MaybeError LineReader::readFromStart(int fd, const std::filesystem::path& name)
{
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0 || ::lseek(own, 0, SEEK_SET) < 0) {
        const int failure = errno;
        if (own >= 0)
            ::close(own);
        close();
        return m_error = FileError("read", name.string(), failure);
    }
    return attach(own, name);
}

// Notes the size and time that tell a change while reading, and sizes the
// first buffer.
MaybeError LineReader::start()
{
    struct stat info {};
    size_t firstBuffer = m_blockSize;
    if (::fstat(m_fd, &info) == 0 && S_ISREG(info.st_mode)) {
        m_openedSize = int64_t(info.st_size);
        m_openedTimeNs = ModificationTimeNs(info);
        // A small file (a new catalogue, a template) needs no whole block;
        // one byte more lets the first read see the end.
        if (uint64_t(info.st_size) < m_blockSize)
            firstBuffer = std::max<size_t>(size_t(info.st_size) + 1, 64);
    }
    m_buffer.resize(firstBuffer);
    return std::nullopt;
}

void LineReader::setMaxLineLength(size_t bytes)
{
    m_maxLineLength = std::max<size_t>(bytes, 1);
}

void LineReader::openBuffer(std::string_view content)
{
    close();
    m_buffer.assign(content.begin(), content.end());
    m_end = content.size();
    m_position = content.size();
    m_eof = true;
}

void LineReader::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_begin = m_end = 0;
    m_position = 0;
    m_endAt = UINT64_MAX;
    m_eof = false;
    m_skipLeadingLf = false;
    m_lineTooLong = false;
    m_openedSize = -1;
    m_openedTimeNs = 0;
    m_error.reset();
}

bool LineReader::fill()
{
    if (m_eof)
        return false;
    if (m_begin > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_begin = 0;
    }
    if (m_end == m_buffer.size())
        m_buffer.resize(m_buffer.size() * 2);  // a line longer than a block, within the limit
    const size_t room = size_t(std::min<uint64_t>(m_buffer.size() - m_end, m_endAt - m_position));
    for (;;) {
        ssize_t got = room == 0 ? 0 : ::read(m_fd, m_buffer.data() + m_end, room);
        if (got > 0) {
            if (m_tap)
                m_tap(std::string_view(m_buffer.data() + m_end, size_t(got)));
            m_end += size_t(got);
            m_position += uint64_t(got);
            return true;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            m_error = FileError("read", m_path, errno);
        else
            checkUnchanged();
        m_eof = true;
        return false;
    }
}

// Another program that rewrites the file in place while we read it would
// hand us a mix of old and new lines: say so rather than pass it off as
// the file's content. (A file deleted or renamed over meanwhile is still
// read whole, from the handle we hold.)
void LineReader::checkUnchanged()
{
    struct stat info {};
    if (m_openedSize < 0 || ::fstat(m_fd, &info) != 0)
        return;
    if (int64_t(info.st_size) != m_openedSize || ModificationTimeNs(info) != m_openedTimeNs)
        m_error = Error{"Cannot read \"" + m_path + "\": the file changed while it was being read"};
}

// The line starting at that offset of the file is too long. Its number is
// worked out only now, from the terminators before it, so reading keeps no
// count of lines.
bool LineReader::failLongLine(uint64_t lineStart)
{
    m_lineTooLong = true;
    const size_t mib = size_t(1) << 20;
    const std::string limit = m_maxLineLength % mib == 0 ? std::to_string(m_maxLineLength / mib) + " MiB"
                                                         : std::to_string(m_maxLineLength) + " bytes";
    m_error =
        Error{"Cannot read \"" + m_path + "\": line " + std::to_string(terminatorsBefore(lineStart) + 1) +
              " is longer than " + limit + ", more than any line of a catalogue or language file"};
    m_eof = true;
    m_begin = m_end = 0;
    return false;
}

uint64_t LineReader::terminatorsBefore(uint64_t offset) const
{
    if (m_fd < 0)  // read from memory: the buffer is the whole content
        return uint64_t(
            std::count(m_buffer.begin(), m_buffer.begin() + std::min<size_t>(offset, m_end), '\r'));
    uint64_t count = 0;
    std::vector<char> block(size_t(1) << 16);
    for (uint64_t at = 0; at < offset;) {
        const ssize_t got =
            ::pread(m_fd, block.data(), size_t(std::min<uint64_t>(block.size(), offset - at)), off_t(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        count += uint64_t(std::count(block.data(), block.data() + got, '\r'));
        at += uint64_t(got);
    }
    return count;
}

// The offset of the first line of the block longer than the limit, if any.
// Only a block longer than the limit can hold one.
std::optional<size_t> LineReader::longLineIn(std::string_view block) const
{
    if (block.size() <= m_maxLineLength)
        return std::nullopt;
    size_t begin = 0;
    while (begin < block.size()) {
        const void* cr = std::memchr(block.data() + begin, '\r', block.size() - begin);
        const size_t at = cr ? size_t(static_cast<const char*>(cr) - block.data()) : block.size();
        if (at - begin > m_maxLineLength)
            return begin;
        begin = at + 1;
        if (begin < block.size() && block[begin] == '\n')
            ++begin;
    }
    return std::nullopt;
}

bool LineReader::atEnd()
{
    for (;;) {
        if (m_skipLeadingLf && m_begin < m_end) {
            if (m_buffer[m_begin] == '\n')
                ++m_begin;
            m_skipLeadingLf = false;
        }
        if (m_begin < m_end)
            return false;
        if (!fill())
            return true;
    }
}

// Where the line ending at the CR at `at` is followed by the next one: past
// the CR and an LF after it. An LF still to be read is skipped later.
size_t LineReader::pastTerminator(size_t at)
{
    size_t past = at + 1;
    if (past < m_end) {
        if (m_buffer[past] == '\n')
            ++past;
    } else {
        m_skipLeadingLf = true;  // the LF may start the next block
    }
    return past;
}

bool LineReader::next(std::string_view& line)
{
    if (m_lineTooLong || atEnd())
        return false;
    size_t scanned = m_begin;
    for (;;) {
        const char* base = m_buffer.data();
        const void* cr = std::memchr(base + scanned, '\r', m_end - scanned);
        if (cr) {
            size_t at = size_t(static_cast<const char*>(cr) - base);
            if (at - m_begin > m_maxLineLength)
                return failLongLine(position());
            line = std::string_view(base + m_begin, at - m_begin);
            m_begin = pastTerminator(at);
            return true;
        }
        size_t pending = m_end - m_begin;
        if (pending > m_maxLineLength)
            return failLongLine(position());
        if (!fill()) {
            line = std::string_view(m_buffer.data() + m_begin, m_end - m_begin);
            m_begin = m_end;
            return true;
        }
        scanned = m_begin + pending;  // fill() moved the unread part to the front
    }
}

bool LineReader::nextBlock(std::string_view& block)
{
    if (m_lineTooLong || atEnd())
        return false;
    size_t scanned = m_begin;
    for (;;) {
        const char* base = m_buffer.data();
        const char* cr = static_cast<const char*>(::memrchr(base + scanned, '\r', m_end - scanned));
        if (cr == base + m_end - 1 && !m_eof) {
            // The LF of this CR may come with the next read. End the block at
            // the line before, or read on when there is none.
            const char* earlier =
                static_cast<const char*>(::memrchr(base + m_begin, '\r', m_end - 1 - m_begin));
            if (earlier) {
                cr = earlier;
            } else {
                const size_t pending = m_end - m_begin;
                if (pending > m_maxLineLength + 1)
                    return failLongLine(position());
                if (fill()) {
                    scanned = m_begin + pending - 1;
                    continue;
                }
                base = m_buffer.data();
                cr = base + m_end - 1;
            }
        }
        if (cr) {
            const size_t stop = pastTerminator(size_t(cr - base));
            block = std::string_view(base + m_begin, stop - m_begin);
            if (std::optional<size_t> longLine = longLineIn(block))
                return failLongLine(position() + *longLine);
            m_begin = stop;
            return true;
        }
        size_t pending = m_end - m_begin;
        if (pending > m_maxLineLength)
            return failLongLine(position());
        if (!fill()) {
            block = std::string_view(m_buffer.data() + m_begin, m_end - m_begin);
            m_begin = m_end;
            return true;
        }
        scanned = m_begin + pending;  // fill() moved the unread part to the front
    }
}

Expected<std::string> ReadWholeFile(const std::filesystem::path& path)
{
    std::string name = path.string();
    Expected<int> opened = OpenRegularFile(name);
    if (!opened)
        return opened.error();
    const int fd = *opened;
    std::string content;
    char block[65536];
    for (;;) {
        ssize_t got = ::read(fd, block, sizeof block);
        if (got > 0) {
            content.append(block, size_t(got));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        int readErrno = errno;
        ::close(fd);
        if (got < 0)
            return FileError("read", name, readErrno);
        return content;
    }
}

std::optional<uint64_t> LineStartPastMiddle(const std::filesystem::path& file, uint64_t size,
                                            const std::function<size_t(std::string_view block, size_t from)>& find)
{
    LineReader reader(LineReader::kSmallBlockSize);
    if (reader.open(file, size / 2))
        return std::nullopt;
    std::string_view block;
    bool atLineStart = false;  // the first block starts inside a line
    while (reader.nextBlock(block)) {
        const uint64_t blockAt = reader.position() - block.size();
        if (blockAt > size - size / 4)
            break;
        size_t from = 0;
        if (!atLineStart) {
            from = NextLineStart(block, LineEndIn(block, 0));
            atLineStart = true;
        }
        const size_t at = find(block, from);
        if (at < block.size())
            return blockAt + at;
    }
    return std::nullopt;
}

}  // namespace vdx
