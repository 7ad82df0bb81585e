// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "io/FileBytes.h"

#include <QFile>

#include <system_error>

namespace vdx {

FileBytes::Read FileBytes::Of(const std::filesystem::path& path, qint64 largest)
{
    Read read;
    QFile file(QFile::decodeName(path.c_str()));
    if (!file.open(QIODevice::ReadOnly)) {
        std::error_code ignored;
        read.missing = !std::filesystem::exists(path, ignored);
        read.reason = file.errorString();
        return read;
    }
    auto bytes = std::make_shared<FileBytes>();
    // The size may change while it is read: read until the end, one byte
    // more than the largest allowed at most.
    qint64 size = 0;
    for (qint64 room = std::min(file.size(), largest) + 1; size <= largest;) {
        bytes->m_bytes.resizeZeroed(size_t(size + room));
        const qint64 got = file.read(bytes->m_bytes.data() + size, room);
        if (got < 0) {
            read.reason = file.errorString();
            return read;
        }
        size += got;
        if (got < room)
            break;
        room = std::min(size, largest + 1 - size);
    }
    if (size > largest) {
        read.tooLarge = true;
        return read;
    }
    bytes->m_bytes.resizeZeroed(size_t(size));
    read.file = std::move(bytes);
    return read;
}

}  // namespace vdx
