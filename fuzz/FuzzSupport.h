// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Shared by the fuzz targets: cutting one input into parts, a scratch
// folder for the operations that take paths, and the line rule written out
// plainly to check the readers against.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace vdx::fuzz {

// Reads parts off the front of an input. A part ends at a backslash that is
// followed by any other byte than a backslash ("\\\\" stands for one), so a
// mutation can lengthen or shorten a part without disturbing the others.
class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : m_rest(reinterpret_cast<const char*>(data), size) {}

    uint8_t byte()
    {
        if (m_rest.empty())
            return 0;
        uint8_t value = static_cast<uint8_t>(m_rest.front());
        m_rest.remove_prefix(1);
        return value;
    }

    bool flag() { return byte() & 1; }

    std::string part()
    {
        std::string result;
        while (!m_rest.empty()) {
            char ch = m_rest.front();
            m_rest.remove_prefix(1);
            if (ch == '\\' && !m_rest.empty()) {
                char after = m_rest.front();
                m_rest.remove_prefix(1);
                if (after != '\\')
                    break;
            }
            result.push_back(ch);
        }
        return result;
    }

    std::string_view rest()
    {
        std::string_view all = m_rest;
        m_rest = {};
        return all;
    }

private:
    std::string_view m_rest;
};

// A folder of this process's own, on a memory file system where there is one
// (the rewrites flush to the disk on every run), removed at exit.
inline const std::filesystem::path& ScratchFolder()
{
    static const std::filesystem::path folder = [] {
        std::filesystem::path base = "/dev/shm";
        if (::access(base.c_str(), W_OK) != 0)
            base = std::filesystem::temp_directory_path();
        std::string pattern = (base / "vdx-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        return std::filesystem::path(pattern);
    }();
    // Registered once the folder's own destructor is, so it runs before
    // that destructor at exit and the path is still alive.
    static const bool removedAtExit = [] {
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(ScratchFolder(), ignored);
        });
        return true;
    }();
    (void)removedAtExit;
    return folder;
}

// A fresh, empty folder inside the scratch folder.
inline std::filesystem::path EmptyFolder(const std::string& name)
{
    std::filesystem::path folder = ScratchFolder() / name;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder);
    return folder;
}

inline std::filesystem::path WriteFile(const std::filesystem::path& file, std::string_view bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) {
        std::perror("writing a fuzz input");
        std::abort();
    }
    return file;
}

inline std::string ReadFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::vector<std::string> NamesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// The lines of a text: each ends at CR or CR LF, which is not part of it; a
// lone LF stays in the line; a last line without a terminator counts.
inline std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t cr = text.find('\r', start);
        if (cr == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, cr - start));
        start = cr + 1;
        if (start < text.size() && text[start] == '\n')
            ++start;
    }
    return lines;
}

// Stops the run with a message when a check fails, so the fuzzer keeps the input.
#define VDX_FUZZ_CHECK(condition)                                                                            \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);               \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)

}  // namespace vdx::fuzz
