// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "io/MappedFile.h"

#include <system_error>

namespace vdx {

// Gives read access to a whole file through one string_view, whichever way the bytes were
// obtained. Open tries to map the file and otherwise reads it into m_read; m_bytes points into one
// of the two, so it is valid only while the object lives. The destructor unmaps while m_file still
// exists.
MappedFile::~MappedFile()
{
    if (m_mapped)
        m_file.unmap(m_mapped);
}

MappedFile::Opened MappedFile::Open(const std::filesystem::path& path, qint64 largest)
{
    Opened opened;
    std::shared_ptr<MappedFile> file(new MappedFile());
    file->m_file.setFileName(QFile::decodeName(path.c_str()));
    if (!file->m_file.open(QIODevice::ReadOnly)) {
        std::error_code ignored;
        opened.missing = !std::filesystem::exists(path, ignored);
        opened.reason = file->m_file.errorString();
        return opened;
    }
    const qint64 size = file->m_file.size();
    if (size > largest) {
        opened.tooLarge = true;
        return opened;
    }
    // An empty file, a pipe or a file system without mapping is read.
    file->m_mapped = size > 0 ? file->m_file.map(0, size) : nullptr;
    if (file->m_mapped) {
        file->m_bytes = std::string_view(reinterpret_cast<const char*>(file->m_mapped), size_t(size));
    } else {
        // One byte beyond the limit is requested to detect excess: with largest 100, getting 101
        // bytes means too large.
        file->m_read = file->m_file.read(largest + 1);
        // An empty result can mean end of file or failure; only error() tells them apart.
        if (file->m_file.error() != QFileDevice::NoError) {
            opened.reason = file->m_file.errorString();
            return opened;
        }
        if (file->m_read.size() > largest) {
            opened.tooLarge = true;
            return opened;
        }
        file->m_bytes = std::string_view(file->m_read.constData(), size_t(file->m_read.size()));
    }
    opened.file = std::move(file);
    return opened;
}

}  // namespace vdx
