// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace vdx {

// Files hold 8-bit text in Windows-1252. Core code keeps the bytes; text is
// decoded only for display and encoded when typed or scanned text enters.
QString DecodeCp1252(std::string_view bytes);

// Appends the bytes as UTF-8, the same text DecodeCp1252(bytes).toUtf8()
// gives, without building a QString: for printing many lines.
void AppendCp1252AsUtf8(std::string_view bytes, std::string& out);
// The same for a terminal: every control character (C0, DEL and the C1
// characters the code page leaves at 0x81, 0x8D, 0x8F, 0x90 and 0x9D)
// becomes "?", so no escape sequence gets through and a row keeps its shape.
void AppendCp1252AsUtf8WithoutControls(std::string_view bytes, std::string& out);

// Characters that Windows-1252 lacks become "?".
std::string EncodeCp1252(const QString& text);

// The byte of the code page for a character, -1 when the code page lacks
// it. The C1 controls U+0081, U+008D, U+008F, U+0090 and U+009D give the
// bytes of their values.
int UnicodeToCp1252(char32_t ch);

// The code page's character for a byte (bytes without one keep their value,
// as in the usual best-fit tables: 0x81 gives U+0081).
char16_t Cp1252ToUnicode(unsigned char byte);

// U+0000..U+001F, U+007F and the C1 controls U+0080..U+009F. The code-page
// bytes that Cp1252ToUnicode turns into one are 0x00..0x1F, 0x7F and the five
// bytes without a character (0x81, 0x8D, 0x8F, 0x90, 0x9D).
constexpr bool IsControlCharacter(char32_t ch)
{
    return ch < 0x20 || (ch >= 0x7F && ch < 0xA0);
}

}  // namespace vdx
