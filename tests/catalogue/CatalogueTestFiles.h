// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <unistd.h>

namespace vdx {

// The worked example of the catalogue format: 'Music' was scanned first and
// 'Holiday' later, so 'Holiday' stands first.
inline const std::string kWorkedExample = "/vdx11/\r\n"
                                          "<Holiday>\r\n"
                                          ":\\img\\beach\\sun.jpg/48213\r\n"
                                          ":\\img\\index.htm/1380\r\n"
                                          ":\\notes.txt/3\r\n"
                                          "<Music>\r\n"
                                          ":\\rock\\song.mp3/4194304\r\n"
                                          "</end of file/>\r\n";

// A valid catalogue without mirrors: the end line follows the magic line directly.
inline const std::string kEmptyCatalogue = "/vdx11/\r\n</end of file/>\r\n";

// Binary mode keeps CR and LF bytes as given, which the line-end tests depend on. ASSERT_TRUE
// needs a function that returns void, and its failure leaves only this function.
inline void WriteFile(const std::filesystem::path& file, std::string_view content)
{
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(content.data(), std::streamsize(content.size()));
    ASSERT_TRUE(stream.good()) << file;
}

// A file that cannot be opened gives an empty string, so a comparison with expected content fails
// instead of throwing.
inline std::string ReadFile(const std::filesystem::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// A fresh folder for each test, removed afterwards.
class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id, suite and test name together keep test processes running side by side out of
        // each other's folders.
        m_dir = std::filesystem::temp_directory_path() /
            ("vdx-" + std::to_string(::getpid()) + "-" + test->test_suite_name() + "-" + test->name());
        // Process ids are reused, so an earlier run may have left a folder of this name.
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override
    {
        // With an error code, remove_all reports a failed deletion without throwing, so clean-up
        // cannot fail a test.
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    std::filesystem::path m_dir;
};

}  // namespace vdx
