// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "scan/RecordedName.h"

#include <QByteArrayView>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vdx {
namespace {

using namespace std::string_literals;

struct Case {
    std::string native;  // UTF-8 or stray bytes, as the file system holds it
    std::string recorded;  // Windows-1252
};

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        {"plain.txt", "plain.txt"},
        {"back\\slash.txt", "back-slash.txt"},
        {"new\nline\r.txt", "new?line?.txt"},
        {"tab\there", "tab?here"},
        {"\x01\x1B\x1F\x7F"s + '\0' + ".txt", "?????.txt"},  // every other C0 control, DEL
        {"c1 \xC2\x80\xC2\x85\xC2\x9F", "c1 ???"},  // C1 controls U+0080, U+0085, U+009F
        {"\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D", "?????"},  // U+0081, U+008D, U+008F, U+0090, U+009D
        {"\x81\x9D.txt", "??.txt"},  // stray bytes without a character
        {"\xE2\x80\xA6\xC5\xB8\xC2\xA0", "\x85\x9F\xA0"},  // … Ÿ and no-break space stay
        {"a\xCC\x8A\t\xC2\x85", "\xE5??"},  // also when composing first
        {"\xC3\x85sa \xC3\xA4r h\xC3\xA4r.mp3", "\xC5sa \xE4r h\xE4r.mp3"},  // Åsa är här
        {"\xE2\x82\xAC 5 \xE2\x80\x93 \xC5\x93uvre", "\x80 5 \x96 \x9Cuvre"},  // € – œ
        {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "??.txt"},  // 日本: not in the code page
        {"\xF0\x9F\x8E\xB5.mp3", "?.mp3"},  // one character beyond 16 bits
        {"\xF0\x90\x83\xA5\xF0\x92\x82\xAC", "??"},  // U+100E5, U+120AC: not å and €
        {"a\xCC\x8A.txt", "\xE5.txt"},  // decomposed å, composed first
        {"\xE5ngstr\xF6m.txt", "\xE5ngstr\xF6m.txt"},  // Latin-1 bytes kept
        {"cut \xC3", "cut \xC3"},  // a sequence cut off
        {"\xC0\xAF", "\xC0\xAF"},  // an overlong "/" is no "/"
        {"\xED\xA0\x80", "\xED\xA0\x80"},  // a surrogate is not UTF-8
    };
    return cases;
}

bool IsUtf8(const std::string& text)
{
    return QByteArrayView(text.data(), qsizetype(text.size())).isValidUtf8();
}

TEST(RecordedName, TurnsFileSystemNamesIntoCatalogueText)
{
    for (const Case& c : Cases()) {
        std::string out = ":\\";
        AppendRecordedName(c.native, out);
        EXPECT_EQ(out, ":\\" + c.recorded) << testing::PrintToString(c.native);
    }
}

// The check of an original against its entry agrees with the recording
// for every name, in a folder and at the top, and with nothing else.
TEST(RecordedName, APathIsRecordedAsItsStoredPathAndNoOther)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(testing::PrintToString(c.native));
        const bool utf8 = IsUtf8(c.native);
        EXPECT_EQ(IsRecordedAs(c.native, ":\\" + c.recorded), utf8);
        EXPECT_EQ(IsRecordedAs("Mapp \xC3\xA5/" + c.native, ":\\Mapp \xE5\\" + c.recorded), utf8);
        EXPECT_EQ(IsRecordedAs("a\xCC\x8A/" + c.native, ":\\\xE5\\" + c.recorded), utf8);
        EXPECT_FALSE(IsRecordedAs(c.native, ":\\" + c.recorded + "x"));
        EXPECT_FALSE(IsRecordedAs(c.native + "x", ":\\" + c.recorded));
        EXPECT_FALSE(IsRecordedAs(c.native, "C:\\" + c.recorded));
    }
    const struct {
        std::string path, stored;
    } others[] = {
        {"a/b", ":\\a/b"},  // "/" is a separator, never kept
        {"a\\b", ":\\a\\b"},  // a backslash in a name is no separator
        {"\xD0\x9F.txt", ":\\x.txt"},  // "?" is what is lost, not any byte
        {"x.txt", ":\\?.txt"},
        {"", ":"},
    };
    for (const auto& other : others)
        EXPECT_FALSE(IsRecordedAs(other.path, other.stored)) << other.path << " " << other.stored;
    EXPECT_TRUE(IsRecordedAs("", ":\\"));
    EXPECT_TRUE(IsRecordedAs("a//b", ":\\a\\\\b"));
}

}  // namespace
}  // namespace vdx
