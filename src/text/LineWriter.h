#pragma once

#include "text/Error.h"

#include <filesystem>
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

    // Creates or empties the file.
    MaybeError open(const std::filesystem::path& path);

    void writeLine(std::string_view line);
    void write(std::string_view text);   // raw text, no terminator added

    // Flushes to the file system and, when durable is set, to the disk.
    MaybeError close(bool durable = false);
    bool failed() const { return m_error.has_value(); }

private:
    void flushBuffer();

    int m_fd = -1;
    std::string m_path;
    std::string m_buffer;
    MaybeError m_error;
};

} // namespace vdx
