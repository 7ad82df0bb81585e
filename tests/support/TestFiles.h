// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "io/LineWriter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace vdx::testing {

// A fresh folder per test, removed afterwards.
class TempDir {
public:
    TempDir()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("vdx-") + std::to_string(::getpid()) + "-" +
            (info ? std::string(info->test_suite_name()) + "." + info->name() : "x");
        for (char& ch : name)
            if (ch == '/')
                ch = '_';
        m_path = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempDir() { std::filesystem::remove_all(m_path); }
    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

// Points the program's per-user work folder ($XDG_STATE_HOME/vellumdex) at
// folder for as long as it lives.
class ScopedStateHome {
public:
    explicit ScopedStateHome(const std::filesystem::path& folder)
    {
        if (const char* old = std::getenv("XDG_STATE_HOME"))
            m_saved = old;
        std::filesystem::create_directories(folder);
        ::setenv("XDG_STATE_HOME", folder.c_str(), 1);
    }
    ~ScopedStateHome()
    {
        if (m_saved)
            ::setenv("XDG_STATE_HOME", m_saved->c_str(), 1);
        else
            ::unsetenv("XDG_STATE_HOME");
    }
    ScopedStateHome(const ScopedStateHome&) = delete;
    ScopedStateHome& operator=(const ScopedStateHome&) = delete;

private:
    std::optional<std::string> m_saved;
};

// A line writer over a new (or emptied) file of the test's own; the
// program itself never opens a file for writing by name.
inline MaybeError CreateForWriting(LineWriter& writer, const std::filesystem::path& file)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return FileError("create", file.string(), errno);
    return writer.attach(fd, file);
}

// Writes the lines, each ended by CR LF.
inline std::filesystem::path WriteLines(const std::filesystem::path& file, const std::vector<std::string>& lines)
{
    std::ofstream out(file, std::ios::binary);
    for (const std::string& line : lines)
        out << line << "\r\n";
    return file;
}

inline std::filesystem::path WriteLines(const std::filesystem::path& file,
                                        std::initializer_list<std::string> lines)
{
    return WriteLines(file, std::vector<std::string>(lines));
}

inline std::filesystem::path WriteBytes(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
}

inline std::string ReadBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The lines of text written with CR LF ends, without their ends.
inline std::vector<std::string> CrLfLinesOf(const std::string& bytes)
{
    std::vector<std::string> lines;
    for (size_t start = 0; start < bytes.size();) {
        const size_t end = bytes.find("\r\n", start);
        lines.push_back(bytes.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 2;
    }
    return lines;
}

// The two-mirror catalogue used throughout: 'Holiday' scanned after 'Music'.
inline std::filesystem::path WriteWorkedExample(const std::filesystem::path& file)
{
    return WriteLines(file,
                      {"/vdx11/", "<Holiday>", ":\\img\\beach\\sun.jpg/48213", ":\\img\\index.htm/1380",
                       ":\\notes.txt/3", "<Music>", ":\\rock\\song.mp3/4194304", "</end of file/>"});
}

}  // namespace vdx::testing
