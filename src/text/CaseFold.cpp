// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text/CaseFold.h"

namespace vdx {

namespace {

constexpr std::array<unsigned char, 256> MakeUpperTable()
{
    std::array<unsigned char, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = static_cast<unsigned char>(i);
    for (int ch = 'a'; ch <= 'z'; ++ch)
        table[size_t(ch)] = static_cast<unsigned char>(ch - 0x20);
    // à..þ map to À..Þ, except the division sign ÷ (0xF7).
    for (int ch = 0xE0; ch <= 0xFE; ++ch)
        if (ch != 0xF7)
            table[size_t(ch)] = static_cast<unsigned char>(ch - 0x20);
    table[0x9A] = 0x8A;  // š Š
    table[0x9C] = 0x8C;  // œ Œ
    table[0x9E] = 0x8E;  // ž Ž
    table[0xFF] = 0x9F;  // ÿ Ÿ
    return table;
}

}  // namespace

const std::array<unsigned char, 256> kUpperCp1252 = MakeUpperTable();

void UpperInto(std::string_view text, std::string& out)
{
    out.resize(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        out[i] = UpperCp1252(text[i]);
}

std::string Upper(std::string_view text)
{
    std::string out;
    UpperInto(text, out);
    return out;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (UpperCp1252(a[i]) != UpperCp1252(b[i]))
            return false;
    return true;
}

}  // namespace vdx
