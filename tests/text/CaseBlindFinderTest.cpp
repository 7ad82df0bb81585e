// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text/CaseBlindFinder.h"

#include "text/CaseFold.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace vdx {
namespace {

using Path = CaseBlindFinder::Path;

// What the finder must agree with: upper-case the text, then search.
size_t PlainFind(const std::string& text, const std::string& literal, size_t from, size_t to)
{
    if (from > to)
        return CaseBlindFinder::npos;
    const std::string upper = Upper(std::string_view(text).substr(0, to));
    const auto found =
        std::search(upper.begin() + std::ptrdiff_t(from), upper.end(), literal.begin(), literal.end());
    if (found == upper.end() && !literal.empty())
        return CaseBlindFinder::npos;
    return size_t(found - upper.begin());
}

// Every way of comparing this processor can run, so each is checked and not
// only the fastest.
std::vector<Path> RunnablePaths()
{
    std::vector<Path> paths;
    for (Path path : {Path::Scalar, Path::Sse2, Path::Avx2})
        if (path <= CaseBlindFinder::fastestPath())
            paths.push_back(path);
    return paths;
}

const char* Name(Path path)
{
    switch (path) {
    case Path::Scalar:
        return "scalar";
    case Path::Sse2:
        return "SSE2";
    case Path::Avx2:
        return "AVX2";
    }
    return "?";
}

TEST(CaseBlindFinder, RunsEveryWayTheProcessorHas)
{
    const std::vector<Path> paths = RunnablePaths();
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.front(), Path::Scalar);
    EXPECT_EQ(paths.back(), CaseBlindFinder::fastestPath());
#if defined(__x86_64__)
    EXPECT_GE(paths.size(), 2u);  // every x86-64 processor has SSE2
#endif
}

TEST(CaseBlindFinder, FindsWhatUpperCasingTheTextWouldFind)
{
    const std::string texts[] = {
        ":\\music\\Song.Mp3/12345\r\n:\\mp3s\\notes.txt/3",
        "\xE5ngest \xC5SA \xE9t\xE9 \x9A\x8A \xFF\x9F \xDF stra\xDF"
        "e",
        std::string("a\0b\0mp3", 7),
        "",
        "m",
        "mp",
        "MP3",
    };
    const std::string literals[] = {
        "MP3",
        ".MP3",
        "M",
        "3",
        "\xC5SA",
        "\xC9T\xC9",
        "\x8A",
        "\x9F",
        "\xDF",
        "STRA\xDF"
        "E",
        std::string("B\0M", 3),
        ":\\",
        "SONG.MP3/1",
    };
    for (Path path : RunnablePaths()) {
        for (const std::string& text : texts) {
            for (const std::string& literal : literals) {
                CaseBlindFinder finder(literal);
                for (size_t to = 0; to <= text.size(); ++to)
                    for (size_t from = 0; from <= to; ++from)
                        EXPECT_EQ(finder.find(text, from, to, path), PlainFind(text, literal, from, to))
                            << Name(path) << ": text '" << text << "' literal '" << literal << "' " << from
                            << ".." << to;
            }
        }
    }
}

// The wide ways compare 16 or 32 starts at once and leave the rest to the
// byte-by-byte loop: a literal placed at every start of texts around those
// widths, in both cases, among near misses, and cut off by the end of the
// range one byte short of it.
TEST(CaseBlindFinder, FindsTheLiteralAtEveryBlockBoundaryAndAtTheEnd)
{
    struct Case {
        std::string literal;  // upper case
        std::string written;  // as the text has it
        std::string filler;  // repeated around it
    } const cases[] = {
        {"M", "m", "x"},
        {"MP3", "mP3", "p"},
        {"MP3", "Mp3", "3"},
        {"MP3", "mp3", "Mx3"},  // first and last byte fit, the middle does not
        {".MP3", ".mp3", "m"},
        {"\xC9T\xC9", "\xE9t\xC9", "\xE9"},  // éTÉ
        {"ABCDEFGHIJKLMNOP", "abcdefghijklmnop", "a"},
        {"ABCDEFGHIJKLMNOPQ", "aBcDeFgHiJkLmNoPq", "q"},
        {std::string(33, 'Z'), std::string(33, 'z'), "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzy"},
    };
    const size_t lengths[] = {15, 16, 17, 31, 32, 33, 47, 48, 49, 63, 64, 65, 96, 97};
    for (Path path : RunnablePaths()) {
        for (const Case& c : cases) {
            const CaseBlindFinder finder(c.literal);
            for (size_t length : lengths) {
                if (length < c.literal.size())
                    continue;
                for (size_t at = 0; at + c.literal.size() <= length; ++at) {
                    std::string text;
                    while (text.size() < length)
                        text += c.filler;
                    text.resize(length);
                    text.replace(at, c.written.size(), c.written);
                    const size_t end = at + c.literal.size();
                    const std::string where = std::string(Name(path)) + ": '" + c.literal + "' at " +
                        std::to_string(at) + " of " + std::to_string(length);
                    for (size_t from : {size_t(0), at, at + 1}) {
                        EXPECT_EQ(finder.find(text, from, length, path),
                                  PlainFind(text, c.literal, from, length))
                            << where << " from " << from;
                        EXPECT_EQ(finder.find(text, from, end, path), PlainFind(text, c.literal, from, end))
                            << where << " from " << from << " to its end";
                        EXPECT_EQ(finder.find(text, from, end - 1, path),
                                  PlainFind(text, c.literal, from, end - 1))
                            << where << " from " << from << " to one short of its end";
                    }
                }
            }
        }
    }
}

// Long random texts over a few bytes, so the wide compare loop sees matches,
// near misses and both cases at every offset.
TEST(CaseBlindFinder, AgreesOnLongRandomTexts)
{
    const std::string alphabet = "mMpP3.\xE9\xC9\r\n/";
    const std::string literals[] = {
        "MP3", ".MP3", "\xC9", "M\xC9P", "3", "PP", "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM"};
    for (Path path : RunnablePaths()) {
        std::mt19937 random(7);
        for (int round = 0; round < 40; ++round) {
            std::string text(size_t(1 + random() % 300), ' ');
            for (char& ch : text)
                ch = alphabet[random() % alphabet.size()];
            for (const std::string& literal : literals) {
                CaseBlindFinder finder(literal);
                for (size_t from = 0; from < text.size(); from += 1 + random() % 7) {
                    const size_t found = finder.find(text, from, text.size(), path);
                    ASSERT_EQ(found, PlainFind(text, literal, from, text.size()))
                        << Name(path) << ": " << text << " / " << literal;
                    if (found != CaseBlindFinder::npos) {
                        EXPECT_TRUE(finder.matchesAt(text, found));
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace vdx
