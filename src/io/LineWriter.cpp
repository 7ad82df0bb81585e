// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "io/LineWriter.h"

#include "io/Interrupts.h"
#include "io/WriteHooks.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vdx {

// Gathers small pieces of text in one block and hands them to the descriptor in large writes.
// Pieces too big for that go straight to writeAll, after flushBuffer so that the bytes keep their
// order. The first failure stays in m_error and turns later writes into no-ops. Call close() to
// send the last part of the block: the destructor closes the descriptor without flushing.
LineWriter::~LineWriter()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

MaybeError LineWriter::attach(int fd, const std::filesystem::path& name)
{
    m_path = name.string();
    m_error.reset();
    m_used = 0;
    m_fd = fd;
    if (m_fd < 0)
        return m_error = FileError("write", m_path, EBADF);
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
    // Text here is under 65,536 bytes, so it fits once the block is empty.
    if (m_used + text.size() > kBlockSize)
        flushBuffer();
    std::memcpy(m_block.get() + m_used, text.data(), text.size());
    m_used += text.size();
}

void LineWriter::writeLineSlowly(std::string_view line)
{
    if (m_error)
        return;
    if (!m_block)
        m_block.reset(new char[kBlockSize]);
    if (m_used + line.size() + 2 > kBlockSize)
        flushBuffer();
    if (line.size() + 2 > kBlockSize) {  // longer than a block: straight to the file
        writeAll(line.data(), line.size());
        writeAll("\r\n", 2);
        return;
    }
    // There is room now, so writeLine copies the line. If the flush failed, it comes back here
    // once and returns at m_error.
    writeLine(line);
}

void LineWriter::writeAll(const char* data, size_t size)
{
    if (!m_error && m_interruptible && InterruptSignal())
        m_error = Error{InterruptReason()};
    if (!m_error)
        BeforeFileStep("write");
    size_t done = 0;
    while (!m_error && done < size) {
        // A write may take only part of the data, so the loop goes on from done. A result of 0 is
        // reported as ENOSPC rather than retried forever.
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
    if (!m_error && durable)
        BeforeFileStep("sync");
    if (!m_error && durable && ::fsync(m_fd) != 0)
        m_error = FileError("write", m_path, errno);
    // Closed even after a failure, but an earlier error is the one reported.
    if (::close(m_fd) != 0 && !m_error)
        m_error = FileError("write", m_path, errno);
    m_fd = -1;
    return m_error;
}

}  // namespace vdx
