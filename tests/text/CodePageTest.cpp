// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text/CodePage.h"
#include "text/CaseFold.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace vdx {
namespace {

TEST(CodePage, DecodesAndEncodesEveryByte)
{
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(char(i));
    QString text = DecodeCp1252(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(text.at(0x80), QChar(0x20AC));  // €
    EXPECT_EQ(text.at(0x81), QChar(0x0081));  // no character: kept as is
    EXPECT_EQ(text.at(0x8A), QChar(0x0160));  // Š
    EXPECT_EQ(text.at(0xE5), QChar(0x00E5));  // å
    EXPECT_EQ(EncodeCp1252(text), all);
}

// Qt's own windows-1252 (ICU's table) gives every byte the same character,
// the five bytes without one included.
TEST(CodePage, DecodesEveryByteAsQtDoes)
{
    std::string all;
    for (int byte = 0; byte < 256; ++byte) {
        all.push_back(char(byte));
        QStringDecoder qt("windows-1252");
        const QString expected = qt(QByteArray(1, char(byte)));
        ASSERT_FALSE(qt.hasError()) << "byte " << byte;
        ASSERT_EQ(expected.size(), 1) << "byte " << byte;
        EXPECT_EQ(Cp1252ToUnicode(static_cast<unsigned char>(byte)), expected.at(0).unicode())
            << "byte " << byte;
    }
    QStringDecoder qt("windows-1252");
    EXPECT_EQ(DecodeCp1252(all), qt(QByteArray(all.data(), qsizetype(all.size()))));
}

// Every character of the Basic Multilingual Plane: where Qt encodes it, the
// same byte; where Qt reports it unencodable, "?".
TEST(CodePage, EncodesEveryCharacterAsQtDoes)
{
    int encodable = 0;
    for (char32_t ch = 0; ch < 0x10000; ++ch) {
        if (QChar::isSurrogate(ch))
            continue;  // pairs: CharactersOutsideTheCodePageBecomeQuestionMarks
        const QString text = QChar(char16_t(ch));
        QStringEncoder qt("windows-1252");
        const QByteArray expected = qt(text);
        if (qt.hasError()) {
            EXPECT_EQ(EncodeCp1252(text), "?") << "U+" << std::hex << unsigned(ch);
        } else {
            ++encodable;
            EXPECT_EQ(EncodeCp1252(text), expected.toStdString()) << "U+" << std::hex << unsigned(ch);
        }
    }
    EXPECT_EQ(encodable, 256);  // a character for every byte, no best fits
}

// The five bytes without a character of their own stand for the control
// character of the same number: shown as a control, encoded back to the
// same byte, printed as that character's UTF-8. No other byte from 0x80 up
// is a control.
TEST(CodePage, BytesWithoutACharacterStandForTheControlOfTheirNumber)
{
    const unsigned char undefined[] = {0x81, 0x8D, 0x8F, 0x90, 0x9D};
    for (unsigned char byte : undefined) {
        const std::string one(1, char(byte));
        EXPECT_EQ(Cp1252ToUnicode(byte), char16_t(byte)) << int(byte);
        EXPECT_EQ(DecodeCp1252(one), QString(QChar(char16_t(byte)))) << int(byte);
        EXPECT_EQ(EncodeCp1252(QString(QChar(char16_t(byte)))), one) << int(byte);
        std::string printed;
        AppendCp1252AsUtf8(one, printed);
        EXPECT_EQ(printed, std::string({char(0xC2), char(byte)})) << int(byte);
    }
    for (int byte = 0; byte < 256; ++byte) {
        const bool expected = byte < 0x20 || byte == 0x7F ||
            std::find(std::begin(undefined), std::end(undefined), byte) != std::end(undefined);
        EXPECT_EQ(IsControlCharacter(Cp1252ToUnicode(static_cast<unsigned char>(byte))), expected)
            << "byte " << byte;
    }
}

// The fast path for printing gives the bytes Qt's decoding gives.
TEST(CodePage, AppendsUtf8AsDecodingWould)
{
    std::string everyByte;
    for (int byte = 1; byte < 256; ++byte)
        everyByte.push_back(char(byte));
    for (const std::string& text :
         {everyByte, std::string("plain"), std::string("\x80x\xFF"), std::string()}) {
        std::string out = "kept ";
        AppendCp1252AsUtf8(text, out);
        EXPECT_EQ(out, "kept " + DecodeCp1252(text).toStdString());
    }
}

TEST(CodePage, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    struct Case {
        QString text;
        std::string bytes;
    } cases[] = {
        {QString::fromUtf8("Å€ž"), "\xC5\x80\x9E"},
        {QString::fromUtf8("Ωmega"), "?mega"},
        {QString::fromUtf8("日本"), "??"},
        {QString::fromUtf8("a😀b"), "a?b"},  // one character, one "?"
    };
    for (const Case& c : cases)
        EXPECT_EQ(EncodeCp1252(c.text), c.bytes) << c.text.toStdString();
}

TEST(CodePage, FindsTheByteOfACharacter)
{
    struct Case {
        char32_t ch;
        int byte;
    } cases[] = {
        {U'A', 0x41},   {0x00E5, 0xE5}, {0x20AC, 0x80}, {0x0178, 0x9F},  // A å € Ÿ
        {0x0081, 0x81}, {0x0080, -1},   {0x0085, -1},   {0x03A9, -1},  // C1 controls, Ω
        {0x100E5, -1},  {0x120AC, -1},  {0xD800, -1},  // beyond 16 bits, a surrogate
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnicodeToCp1252(c.ch), c.byte) << std::hex << uint32_t(c.ch);
}

TEST(CaseFold, UpperCasesEveryLetterOfTheCodePage)
{
    struct Case {
        const char* lower;
        const char* upper;
    } cases[] = {
        {"abcxyz", "ABCXYZ"},     {"\xE5", "\xC5"},  // å Å
        {"\xE9", "\xC9"},  // é É
        {"\xFF", "\x9F"},  // ÿ Ÿ
        {"\x9A", "\x8A"},  // š Š
        {"\x9C", "\x8C"},  // œ Œ
        {"\x9E", "\x8E"},  // ž Ž
        {"\xDF", "\xDF"},  // ß stays
        {"\xB5", "\xB5"},  // µ stays
        {"\xF7", "\xF7"},  // ÷ is no letter
        {"1:\\-[*]", "1:\\-[*]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Upper(c.lower), c.upper) << c.lower;
}

// The table agrees with Unicode wherever the upper case is one character of
// the code page, and keeps every other character.
TEST(CaseFold, TableAgreesWithUnicodeCaseMapping)
{
    for (int byte = 0; byte < 256; ++byte) {
        QString ch = DecodeCp1252(std::string(1, char(byte)));
        QString upper = ch.toUpper();
        std::string encoded = EncodeCp1252(upper);
        bool single = upper.size() == 1 && encoded != "?";
        unsigned char expected =
            single ? static_cast<unsigned char>(encoded[0]) : static_cast<unsigned char>(byte);
        EXPECT_EQ(kUpperCp1252[size_t(byte)], expected) << "byte " << byte;
    }
}

TEST(CaseFold, EqualsIgnoringCase)
{
    EXPECT_TRUE(EqualsIgnoringCase("abc", "ABC"));
    EXPECT_TRUE(EqualsIgnoringCase("\xE5sa", "\xC5SA"));
    EXPECT_FALSE(EqualsIgnoringCase("Disc1 ", "Disc1"));
    EXPECT_FALSE(EqualsIgnoringCase("a", "b"));
}

}  // namespace
}  // namespace vdx
