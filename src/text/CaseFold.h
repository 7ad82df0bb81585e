// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <string>
#include <string_view>

namespace vdx {

// The upper case of every Windows-1252 byte. A letter whose upper case is no
// single character of the code page (ß, µ) keeps its own code.
extern const std::array<unsigned char, 256> kUpperCp1252;

inline char UpperCp1252(char ch)
{
    return char(kUpperCp1252[static_cast<unsigned char>(ch)]);
}

// Upper-cases text into out, reusing out's storage.
void UpperInto(std::string_view text, std::string& out);
std::string Upper(std::string_view text);

// Case-blind equality: both upper-cased with the code page table.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace vdx
