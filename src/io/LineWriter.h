// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/Error.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace vdx {

// Writes text lines, each ending in CR LF, through a large buffer.
// The first failure is kept; later writes do nothing; close() reports it.
class LineWriter {
public:
    LineWriter() = default;
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;
    ~LineWriter();

    // Writes through a descriptor it now owns, from its current position;
    // name is what messages call the file. There is no opening by name: a
    // user's file is written only through CommitFileChange, a work file
    // through the descriptor it was created with.
    MaybeError attach(int fd, const std::filesystem::path& name);
    // A writer stops at a signal noted by the interrupt handlers (the write
    // fails with the reason), unless told here that it must run to its end.
    void setInterruptible(bool interruptible) { m_interruptible = interruptible; }

    void writeLine(std::string_view line)
    {
        // The usual line is copied into the block; the rest goes the long way.
        if (m_used + line.size() + 2 <= kBlockSize && m_block && !m_error) {
            char* at = m_block.get() + m_used;
            std::memcpy(at, line.data(), line.size());
            at[line.size()] = '\r';
            at[line.size() + 1] = '\n';
            m_used += line.size() + 2;
            return;
        }
        writeLineSlowly(line);
    }
    void write(std::string_view text);  // raw text, no terminator added
    // Flushes to the file system and, when durable is set, to the disk.
    MaybeError close(bool durable = false);
    bool failed() const { return m_error.has_value(); }

private:
    static constexpr size_t kBlockSize = size_t(1) << 20;

    void writeLineSlowly(std::string_view line);
    void flushBuffer();
    void writeAll(const char* data, size_t size);

    int m_fd = -1;
    std::string m_path;
    std::unique_ptr<char[]> m_block;  // made at the first write
    size_t m_used = 0;
    MaybeError m_error;
    bool m_interruptible = true;
};

}  // namespace vdx
