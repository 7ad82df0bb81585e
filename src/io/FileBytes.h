// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "io/LargeArray.h"

#include <QString>

#include <filesystem>
#include <memory>
#include <string_view>

namespace vdx {

// The bytes of a whole file, read into memory of their own. A file of
// megabytes goes into a large array (see LargeArray): copied into fresh
// memory page by page, it would cost a page fault per page, which on
// virtual machines costs more than reading it. The file is not mapped: a
// change that rewrites it in place must not take the bytes from under a
// reader.
class FileBytes {
public:
    // The file's bytes, or null with why in reason (the system's words). A
    // file larger than largest is refused with tooLarge set.
    struct Read {
        std::shared_ptr<const FileBytes> file;
        QString reason;
        bool missing = false;
        bool tooLarge = false;
    };
    static Read Of(const std::filesystem::path& path, qint64 largest);

    std::string_view bytes() const { return {m_bytes.data(), m_bytes.size()}; }

private:
    LargeArray<char> m_bytes;
};

}  // namespace vdx
