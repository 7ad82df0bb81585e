// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text/CodePage.h"

#include <array>
#include <cstring>

namespace vdx {

namespace {

constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

int UnicodeToCp1252(char32_t ch)
{
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return int(ch);
    // The rest of the code page lies in U+0152..U+02DC and U+2013..U+2122:
    // most scripts are told apart without a look through it.
    if (ch > 0x2122 || (ch > 0x2DC && ch < 0x2013) || (ch > 0xFF && ch < 0x152))
        return -1;
    for (size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == ch)
            return int(0x80 + i);
    return -1;
}

char16_t Cp1252ToUnicode(unsigned char byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return kHighControls[byte - 0x80];
    return byte;
}

QString DecodeCp1252(std::string_view bytes)
{
    QString text(qsizetype(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (unsigned char byte : bytes)
        *out++ = QChar(Cp1252ToUnicode(byte));
    return text;
}

namespace {

// The UTF-8 form of the bytes 0x80 to 0xFF: length, then up to 3 bytes.
struct Utf8Form {
    unsigned char length;
    char bytes[3];
};

std::array<Utf8Form, 128> MakeUtf8Forms()
{
    std::array<Utf8Form, 128> forms{};
    for (int byte = 0x80; byte < 0x100; ++byte) {
        const char16_t ch = Cp1252ToUnicode(static_cast<unsigned char>(byte));
        Utf8Form& form = forms[size_t(byte - 0x80)];
        if (ch < 0x800) {
            form = {2, {char(0xC0 | (ch >> 6)), char(0x80 | (ch & 0x3F)), 0}};
        } else {
            form = {3, {char(0xE0 | (ch >> 12)), char(0x80 | ((ch >> 6) & 0x3F)), char(0x80 | (ch & 0x3F))}};
        }
    }
    return forms;
}

const std::array<Utf8Form, 128> kUtf8Forms = MakeUtf8Forms();

// Every byte's form for a terminal: control characters as "?".
std::array<Utf8Form, 256> MakeTerminalForms()
{
    std::array<Utf8Form, 256> forms{};
    for (int byte = 0; byte < 0x100; ++byte) {
        const char16_t ch = Cp1252ToUnicode(static_cast<unsigned char>(byte));
        if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0))
            forms[size_t(byte)] = {1, {'?', 0, 0}};
        else if (byte < 0x80)
            forms[size_t(byte)] = {1, {char(byte), 0, 0}};
        else
            forms[size_t(byte)] = kUtf8Forms[size_t(byte - 0x80)];
    }
    return forms;
}

const std::array<Utf8Form, 256> kTerminalForms = MakeTerminalForms();

}  // namespace

void AppendCp1252AsUtf8(std::string_view bytes, std::string& out)
{
    size_t plainFrom = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80)
            continue;
        out.append(bytes.data() + plainFrom, i - plainFrom);  // ASCII copies through
        const Utf8Form& form = kUtf8Forms[byte - 0x80];
        out.append(form.bytes, form.length);
        plainFrom = i + 1;
    }
    out.append(bytes.data() + plainFrom, bytes.size() - plainFrom);
}

void AppendCp1252AsUtf8WithoutControls(std::string_view bytes, std::string& out)
{
    // One pass writing whole forms into room made beforehand: a list of a
    // million paths goes through here.
    const size_t start = out.size();
    out.resize(start + 3 * bytes.size());
    char* const first = out.data() + start;
    char* at = first;
    for (const char byte : bytes) {
        const Utf8Form& form = kTerminalForms[static_cast<unsigned char>(byte)];
        std::memcpy(at, form.bytes, sizeof form.bytes);
        at += form.length;
    }
    out.resize(start + size_t(at - first));
}

std::string EncodeCp1252(const QString& text)
{
    std::string bytes;
    bytes.reserve(size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t ch = text.at(i).unicode();
        if (QChar::isHighSurrogate(ch) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;  // one character outside the code page, one "?"
        int code = UnicodeToCp1252(ch);
        bytes.push_back(code < 0 ? '?' : char(code));
    }
    return bytes;
}

}  // namespace vdx
