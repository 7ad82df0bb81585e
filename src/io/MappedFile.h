// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QFile>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace vdx {

// The bytes of a file for reading, mapped rather than copied where the
// system allows: copying a file of megabytes into fresh memory costs a page
// fault per page, which on virtual machines costs more than reading it.
// Files are changed by replacing them (see CommitFileChange), so a mapped
// file keeps its bytes while they are read.
class MappedFile {
public:
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    // The file, or null with why in reason (the system's words). A file
    // larger than largest is refused with tooLarge set, unread.
    struct Opened {
        std::shared_ptr<const MappedFile> file;
        QString reason;
        bool missing = false;
        bool tooLarge = false;
    };
    static Opened Open(const std::filesystem::path& path, qint64 largest);

    std::string_view bytes() const { return m_bytes; }

private:
    MappedFile() = default;

    QFile m_file;
    uchar* m_mapped = nullptr;
    QByteArray m_read;  // when mapping was refused
    std::string_view m_bytes;
};

}  // namespace vdx
