/*
 * Gathers small pieces of text in one block of kBlockSize bytes and writes it out when the next
 * piece does not fit, while large pieces and copied file ranges bypass it. Whatever bypasses the
 * block flushes it first, so bytes reach the file in the order of the calls. m_error holds the
 * first failure and stops later writes until open() or openKeeping() resets it. close() must be
 * called to flush the block and learn the outcome, as the destructor only releases the descriptor.
 */
#include "text/LineWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vdx {

LineWriter::~LineWriter()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

MaybeError LineWriter::open(const std::filesystem::path& path)
{
    m_cutAtClose = false;
    m_path = path.string();
    m_error.reset();
    m_used = 0;
    m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (m_fd < 0)
        return m_error = FileError("create", m_path, errno);
    return std::nullopt;
}

// The file must exist already, as O_CREAT is not given. Writing starts at keptBytes: with 600
// bytes kept of 1000 and 100 written, close() cuts the file at 700.
MaybeError LineWriter::openKeeping(const std::filesystem::path& path, uint64_t keptBytes)
{
    m_path = path.string();
    m_error.reset();
    m_used = 0;
    // The old bytes are written over and the file is cut where the writing
    // ends: cheaper than emptying it first, and the same file in the end.
    m_fd = ::open(m_path.c_str(), O_WRONLY | O_CLOEXEC);
    if (m_fd < 0)
        return m_error = FileError("create", m_path, errno);
    m_cutAtClose = true;
    if (::lseek(m_fd, off_t(keptBytes), SEEK_SET) < 0) {
        m_error = FileError("write", m_path, errno);
        ::close(m_fd);
        m_fd = -1;
        return m_error;
    }
    return std::nullopt;
}

void LineWriter::write(std::string_view text)
{
    if (m_error)
        return;
    if (text.size() >= kBlockSize / 16) {  // a large piece goes straight to the file
        flushBuffer();
        writeAll(text.data(), text.size());
        return;
    }
    if (!m_block)
        m_block.reset(new char[kBlockSize]);
    // The text is smaller than a sixteenth of the block here, so it fits once the block is
    // flushed.
    if (m_used + text.size() > kBlockSize)
        flushBuffer();
    std::memcpy(m_block.get() + m_used, text.data(), text.size());
    m_used += text.size();
}

void LineWriter::copyFrom(const std::filesystem::path& file, uint64_t offset, uint64_t length)
{
    if (m_error || length == 0)
        return;
    // The copy lands at the descriptor's own offset, so buffered bytes must go out before it.
    flushBuffer();
    const std::string name = file.string();
    const int in = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        m_error = FileError("open", name, errno);
        return;
    }
    off_t from = off_t(offset);
    while (!m_error && length > 0) {
        // The null output offset makes the kernel advance m_fd's own position, so later writes
        // follow the copy; the input offset is kept in from instead.
        ssize_t copied = ::copy_file_range(in, &from, m_fd, nullptr, size_t(std::min<uint64_t>(length, 1u << 30)), 0);
        if (copied > 0) {
            length -= uint64_t(copied);
            continue;
        }
        if (copied < 0 && errno == EINTR)
            continue;
        if (copied < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
            // Not between these files: through a block here.
            std::string block(kBlockSize, '\0');
            // from and length already count what copy_file_range() managed, so the copy resumes
            // there and repeats nothing.
            while (!m_error && length > 0) {
                ssize_t got = ::pread(in, block.data(), size_t(std::min<uint64_t>(length, kBlockSize)), from);
                if (got < 0 && errno == EINTR)
                    continue;
                if (got <= 0) {
                    m_error = FileError("read", name, got < 0 ? errno : EIO);
                    break;
                }
                writeAll(block.data(), size_t(got));
                from += got;
                length -= uint64_t(got);
            }
            break;
        }
        // A result of 0 means the source ended before length bytes were copied, which counts as a
        // read error.
        m_error = copied < 0 ? FileError("write", m_path, errno) : FileError("read", name, EIO);
    }
    ::close(in);
}

void LineWriter::writeLineSlowly(std::string_view line)
{
    if (m_error)
        return;
    if (!m_block)
        m_block.reset(new char[kBlockSize]);
    if (m_used + line.size() + 2 > kBlockSize)
        flushBuffer();
    // A line this long met the condition above as well, so the block is already flushed and the
    // order holds.
    if (line.size() + 2 > kBlockSize) {  // longer than a block: straight to the file
        writeAll(line.data(), line.size());
        writeAll("\r\n", 2);
        return;
    }
    writeLine(line);
}

void LineWriter::writeAll(const char* data, size_t size)
{
    size_t done = 0;
    while (!m_error && done < size) {
        // write() may take only part of the data, so the loop goes on from done. A result of 0 is
        // reported as ENOSPC rather than tried again.
        ssize_t put = ::write(m_fd, data + done, size - done);
        if (put > 0)
            done += size_t(put);
        else if (put < 0 && errno == EINTR)
            continue;
        else
            m_error = FileError("write", m_path, put < 0 ? errno : ENOSPC);
    }
}

void LineWriter::flushBuffer()
{
    if (m_used > 0)
        writeAll(m_block.get(), m_used);
    m_used = 0;
}

MaybeError LineWriter::close(bool durable)
{
    if (m_fd < 0)
        return m_error;
    flushBuffer();
    // After the flush the descriptor's position is the end of the new content. The cut comes
    // before fsync() so that the new length is synced too.
    if (!m_error && m_cutAtClose) {
        const off_t end = ::lseek(m_fd, 0, SEEK_CUR);
        struct stat info {};
        if (end < 0 || ::fstat(m_fd, &info) != 0 || (info.st_size > end && ::ftruncate(m_fd, end) != 0))
            m_error = FileError("write", m_path, errno);
    }
    m_cutAtClose = false;
    if (!m_error && durable && ::fsync(m_fd) != 0)
        m_error = FileError("write", m_path, errno);
    if (::close(m_fd) != 0 && !m_error)
        m_error = FileError("write", m_path, errno);
    m_fd = -1;
    return m_error;
}

} // namespace vdx
