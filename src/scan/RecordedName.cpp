// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "scan/RecordedName.h"

#include "text/CodePage.h"

#include <QByteArrayView>
#include <QString>

#include <algorithm>
#include <cstring>
#include <vector>

namespace vdx {

namespace {

// What the recording of one name met.
struct Recording {
    bool lost = false;  // a character became "?" or "-"
    bool invalid = false;  // a byte was not UTF-8
};

// A byte recorded as it is.
bool IsPlainAscii(char ch)
{
    return ch >= 0x20 && ch < 0x7F && ch != '\\';
}

char AsciiForLine(char ch, Recording& recording)
{
    if (ch == '\\') {
        recording.lost = true;
        return '-';
    }
    if (IsControlCharacter(static_cast<unsigned char>(ch))) {
        recording.lost = true;
        return '?';
    }
    return ch;
}

char CodePageByte(char32_t ch, Recording& recording)
{
    if (ch < 0x80)
        return AsciiForLine(char(ch), recording);
    const int byte = IsControlCharacter(ch) ? -1 : UnicodeToCp1252(ch);
    if (byte < 0) {
        // a character the code page lacks, or a C1 control, also one of the
        // bytes the code page leaves undefined
        recording.lost = true;
        return '?';
    }
    return char(byte);
}

// Decodes one character at text[at]; an invalid or cut-off sequence gives
// the lead byte as a Windows-1252 character and a length of 1.
char32_t DecodeLenient(std::string_view text, size_t at, size_t& length, Recording& recording)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    length = 1;
    size_t follow = 0;
    if (lead >= 0xC2 && lead <= 0xDF)
        follow = 1;
    else if (lead >= 0xE0 && lead <= 0xEF)
        follow = 2;
    else if (lead >= 0xF0 && lead <= 0xF4)
        follow = 3;
    else if (lead >= 0x80)
        recording.invalid = true;
    if (follow == 0)
        return Cp1252ToUnicode(lead);
    char32_t ch = lead & (0x3F >> follow);
    for (size_t i = 1; i <= follow; ++i) {
        if (at + i >= text.size() || (byte(at + i) & 0xC0) != 0x80) {
            recording.invalid = true;
            return Cp1252ToUnicode(lead);
        }
        ch = (ch << 6) | (byte(at + i) & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (ch < kSmallest[follow] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) {
        recording.invalid = true;
        return Cp1252ToUnicode(lead);  // overlong forms and surrogates are not UTF-8
    }
    length = follow + 1;
    return ch;
}

// U+0300..U+036F, the combining marks that composition folds into letters
// of the code page, are encoded as CC 80 .. CD AF.
bool HoldsCombiningMark(std::string_view text)
{
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        unsigned char ch = static_cast<unsigned char>(text[i]);
        if (ch == 0xCC || (ch == 0xCD && static_cast<unsigned char>(text[i + 1]) <= 0xAF))
            return true;
    }
    return false;
}

void AppendComposed(std::string_view text, std::string& out, Recording& recording)
{
    std::vector<char32_t> decoded;
    for (size_t at = 0, length = 0; at < text.size(); at += length)
        decoded.push_back(DecodeLenient(text, at, length, recording));
    const QString composed =
        QString::fromUcs4(decoded.data(), qsizetype(decoded.size())).normalized(QString::NormalizationForm_C);
    const std::u32string chars = composed.toStdU32String();
    for (char32_t ch : chars)
        out.push_back(CodePageByte(ch, recording));
}

}  // namespace

bool AppendRecordedName(std::string_view nativeName, std::string& out)
{
    Recording recording;
    if (HoldsCombiningMark(nativeName)) {
        AppendComposed(nativeName, out, recording);
        return recording.lost && !recording.invalid;
    }
    size_t length = 0;
    for (size_t at = 0; at < nativeName.size(); at += length) {
        // Runs of printable ASCII but the backslash are most of every
        // name: they go over whole.
        size_t plain = at;
        while (plain < nativeName.size() && IsPlainAscii(nativeName[plain]))
            ++plain;
        if (plain > at) {
            out.append(nativeName.data() + at, plain - at);
            length = plain - at;
            continue;
        }
        char ch = nativeName[at];
        if (static_cast<unsigned char>(ch) < 0x80) {
            out.push_back(AsciiForLine(ch, recording));
            length = 1;
        } else {
            out.push_back(CodePageByte(DecodeLenient(nativeName, at, length, recording), recording));
        }
    }
    return recording.lost && !recording.invalid;
}

bool IsRecordedAs(std::string_view path, std::string_view stored)
{
    if (HoldsCombiningMark(path)) {
        // Composition looks at neighbours: the names are recorded whole.
        std::string recorded(":");
        for (size_t at = 0; at <= path.size();) {
            const size_t end = std::min(path.find('/', at), path.size());
            recorded.push_back('\\');
            AppendRecordedName(path.substr(at, end - at), recorded);
            at = end + 1;
        }
        return QByteArrayView(path.data(), qsizetype(path.size())).isValidUtf8() && recorded == stored;
    }
    if (stored.substr(0, 2) != ":\\")
        return false;
    Recording recording;
    size_t next = 2;  // in stored
    for (size_t at = 0, length = 1; at < path.size(); at += length) {
        size_t plain = at;
        while (plain < path.size() && IsPlainAscii(path[plain]) && path[plain] != '/')
            ++plain;
        if (plain > at) {
            length = plain - at;
            if (stored.size() - next < length || std::memcmp(path.data() + at, stored.data() + next, length) != 0)
                return false;
            next += length;
            continue;
        }
        const char ch = path[at];
        char recorded = '\\';
        length = 1;
        if (static_cast<unsigned char>(ch) >= 0x80)
            recorded = CodePageByte(DecodeLenient(path, at, length, recording), recording);
        else if (ch != '/')
            recorded = AsciiForLine(ch, recording);
        if (next == stored.size() || stored[next] != recorded || recording.invalid)
            return false;
        ++next;
    }
    return next == stored.size();
}

}  // namespace vdx
