/*
 * Hands out lines, or runs of whole lines, as views into one buffer that fill() tops up from the
 * descriptor. The unread bytes run from m_begin up to m_end; next() and nextBlock() take from the
 * front and call fill() when they need more to find a line end. Both go through atEnd() first,
 * which drops the LF of a CR LF that two reads split. Since fill() moves the bytes and may grow
 * the buffer, a view must be used before the next such call. ReadWholeFile() stands apart and
 * shares none of this state.
 */
#include "text/LineReader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vdx {

LineReader::~LineReader()
{
    close();
}

MaybeError LineReader::open(const std::filesystem::path& path, uint64_t startAt)
{
    close();
    m_path = path.string();
    m_fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        return m_error = FileError("open", m_path, errno);
    m_position = startAt;
    if (startAt > 0 && ::lseek(m_fd, off_t(startAt), SEEK_SET) < 0) {
        // The error is built before ::close(), which may change errno.
        m_error = FileError("read", m_path, errno);
        ::close(m_fd);
        m_fd = -1;
        return m_error;
    }
    m_buffer.resize(m_blockSize);
    return std::nullopt;
}

void LineReader::openBuffer(std::string_view content)
{
    close();
    m_buffer.assign(content.begin(), content.end());
    m_end = content.size();
    // Equal to m_end, so position() starts at 0; with m_eof set, fill() returns before it reaches
    // the descriptor.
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
    m_eof = false;
    m_skipLeadingLf = false;
    m_error.reset();
}

bool LineReader::fill()
{
    if (m_eof)
        return false;
    // The unread bytes move to the front, so a caller holding an index into the buffer must work
    // it out again from m_begin. Doubling comes after the move and so happens only when unread
    // bytes fill the whole buffer.
    if (m_begin > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_begin = 0;
    }
    if (m_end == m_buffer.size())
        m_buffer.resize(m_buffer.size() * 2);  // a line longer than a block
    for (;;) {
        ssize_t got = ::read(m_fd, m_buffer.data() + m_end, m_buffer.size() - m_end);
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
        // A read error ends the input too, so later calls return false without reading again;
        // error() tells the two cases apart.
        m_eof = true;
        return false;
    }
}

bool LineReader::atEnd()
{
    // Skipping an LF can empty the buffer, so the loop then fills it again before it decides.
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

bool LineReader::next(std::string_view& line)
{
    if (atEnd())
        return false;
    size_t scanned = m_begin;
    for (;;) {
        const char* base = m_buffer.data();
        const void* cr = std::memchr(base + scanned, '\r', m_end - scanned);
        if (cr) {
            size_t at = size_t(static_cast<const char*>(cr) - base);
            line = std::string_view(base + m_begin, at - m_begin);
            m_begin = at + 1;
            // With reads of 3 bytes, "ab\r\ncd" arrives as "ab\r" and "\ncd": the first call
            // returns "ab" and sets the flag, the second drops the LF and returns "cd".
            if (m_begin < m_end) {
                if (base[m_begin] == '\n')
                    ++m_begin;
            } else {
                m_skipLeadingLf = true;  // the LF may start the next block
            }
            return true;
        }
        // Taken before fill() shifts both indexes; these bytes hold no CR and need no second
        // search.
        size_t pending = m_end - m_begin;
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
    if (atEnd())
        return false;
    size_t scanned = m_begin;
    for (;;) {
        const char* base = m_buffer.data();
        const char* cr = static_cast<const char*>(::memrchr(base + scanned, '\r', m_end - scanned));
        if (cr == base + m_end - 1 && !m_eof) {
            // The LF of this CR may come with the next read. End the block at
            // the line before, or read on when there is none.
            const char* earlier = static_cast<const char*>(::memrchr(base + m_begin, '\r', m_end - 1 - m_begin));
            if (earlier) {
                cr = earlier;
            } else {
                const size_t pending = m_end - m_begin;
                if (fill()) {
                    // One less than pending, so the search covers the held-back CR again and finds
                    // it even when the new bytes have none.
                    scanned = m_begin + pending - 1;
                    continue;
                }
                // fill() may have moved the bytes although it read none, so the CR is located
                // anew; it now ends the last line.
                base = m_buffer.data();
                cr = base + m_end - 1;
            }
        }
        if (cr) {
            size_t stop = size_t(cr - base) + 1;
            if (stop < m_end) {
                if (base[stop] == '\n')
                    ++stop;
            } else {
                m_skipLeadingLf = true;  // the LF may start the next block
            }
            block = std::string_view(base + m_begin, stop - m_begin);
            m_begin = stop;
            return true;
        }
        size_t pending = m_end - m_begin;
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
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return FileError("open", name, errno);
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
        // Kept because ::close() may overwrite errno before the result is examined.
        int readErrno = errno;
        ::close(fd);
        if (got < 0)
            return FileError("read", name, readErrno);
        return content;
    }
}

} // namespace vdx
