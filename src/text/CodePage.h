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

// Characters that Windows-1252 lacks become "?".
std::string EncodeCp1252(const QString& text);

// The code page's character for a byte (bytes without one keep their value,
// as in the usual best-fit tables: 0x81 gives U+0081).
char16_t Cp1252ToUnicode(unsigned char byte);

} // namespace vdx
