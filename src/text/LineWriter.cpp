#include "text/LineWriter.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace vdx {

namespace {
constexpr size_t kBlockSize = size_t(1) << 20;
}

LineWriter::~LineWriter()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

MaybeError LineWriter::open(const std::filesystem::path& path)
{
    m_path = path.string();
    m_error.reset();
    m_buffer.clear();
    m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (m_fd < 0)
        return m_error = FileError("create", m_path, errno);
    return std::nullopt;
}

void LineWriter::write(std::string_view text)
{
    if (m_error)
        return;
    m_buffer.append(text);
    if (m_buffer.size() >= kBlockSize)
        flushBuffer();
}

void LineWriter::writeLine(std::string_view line)
{
    if (m_error)
        return;
    m_buffer.append(line);
    m_buffer.append("\r\n", 2);
    if (m_buffer.size() >= kBlockSize)
        flushBuffer();
}

void LineWriter::flushBuffer()
{
    size_t done = 0;
    while (!m_error && done < m_buffer.size()) {
        ssize_t put = ::write(m_fd, m_buffer.data() + done, m_buffer.size() - done);
        if (put > 0)
            done += size_t(put);
        else if (put < 0 && errno == EINTR)
            continue;
        else
            m_error = FileError("write", m_path, put < 0 ? errno : ENOSPC);
    }
    m_buffer.clear();
}

MaybeError LineWriter::close(bool durable)
{
    if (m_fd < 0)
        return m_error;
    flushBuffer();
    if (!m_error && durable && ::fsync(m_fd) != 0)
        m_error = FileError("write", m_path, errno);
    if (::close(m_fd) != 0 && !m_error)
        m_error = FileError("write", m_path, errno);
    m_fd = -1;
    return m_error;
}

} // namespace vdx
