// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/Error.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace vdx {

// The first line of every catalogue and its last line.
inline constexpr std::string_view kMagicLine = "/vdx11/";
inline constexpr std::string_view kEndLine = "</end of file/>";

// "<" & name & ">".
std::string HeaderOf(std::string_view mirrorName);

// A header line without its first and last character ("<a>b>" names "a>b").
std::string_view NameOfHeader(std::string_view headerLine);

// The text before the first "/", or the whole line without one.
std::string_view FirstField(std::string_view line);

// Begins with "<", ends with ">", at least two characters. The end line passes.
bool PassesWholeLineTest(std::string_view line);
// The first field passes the whole-line test. The end line fails.
bool PassesFirstFieldTest(std::string_view line);
// The line is exactly "<" & name & ">".
bool PassesExactTest(std::string_view line, std::string_view mirrorName);

// The two fields of an entry line, split at its first "/".
struct EntryFields {
    std::string_view path;
    std::string_view size;
};
EntryFields SplitEntry(std::string_view line);

// Writes the magic line and the end line (26 bytes), replacing any file.
// The new file is written beside the old one and renamed over it, so a
// failure (a full disk) leaves an existing file as it was and no partial one.
// notice is told what the user should know though the file was made (the
// replaced catalogue's damaged store moved aside).
MaybeError CreateEmptyCatalogue(const std::filesystem::path& path, MaybeError* notice = nullptr);

}  // namespace vdx
