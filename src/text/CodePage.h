#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace vdx {

// Files hold 8-bit text in Windows-1252. Core code keeps the bytes; text is
// decoded only for display and encoded when typed or scanned text enters.
QString DecodeCp1252(std::string_view bytes);

// Characters that Windows-1252 lacks become "?".
std::string EncodeCp1252(const QString& text);

// The code page's character for a byte (bytes without one keep their value,
// as in the usual best-fit tables: 0x81 gives U+0081).
char16_t Cp1252ToUnicode(unsigned char byte);

} // namespace vdx
