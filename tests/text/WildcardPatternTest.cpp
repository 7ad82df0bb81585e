// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text/WildcardPattern.h"

#include <gtest/gtest.h>

namespace vdx {
namespace {

// Checks the byte-wise wildcard matcher from three sides: the verdict for a text and pattern, the
// error given for a malformed pattern, and the literal run a compiled pattern reports about
// itself. Most checks go through MatchesPattern, which has a third answer for invalid patterns;
// the others call WildcardPattern::Compile to look at the error or the compiled form. The closing
// tests use very long or star-heavy patterns to guard against mixed-up positions and runaway
// matching time.
struct MatchCase {
    const char* text;
    const char* pattern;
    PatternMatch expected;
};

constexpr PatternMatch Y = PatternMatch::Match;
constexpr PatternMatch N = PatternMatch::NoMatch;
constexpr PatternMatch Bad = PatternMatch::InvalidPattern;

TEST(MatchesPattern, FollowsTheWildcardRules)
{
    // A "]" closes a list at once, even right after the "[": "[]" is an empty list that matches
    // nothing, "[!]" accepts any one character, and "[]]" is an empty list followed by a literal
    // "]". A hyphen at either edge of a list stands for itself. The last row shows that a broken
    // pattern is reported even when the text is empty.
    const MatchCase cases[] = {
        // whole text against whole pattern
        {"abc", "abc", Y},
        {"abcd", "abc", N},
        {"ab", "abc", N},
        {"", "", Y},
        {"a", "", N},
        // case-sensitive character codes
        {"ABC", "abc", N},
        // ?
        {"abc", "a?c", Y},
        {"ac", "a?c", N},
        {"", "?", N},
        // *
        {"", "*", Y},
        {"anything", "*", Y},
        {"a.mp3", "*.mp3", Y},
        {"a.mp3.bak", "*.mp3", N},
        {"a.mp3.bak", "**.mp3*", Y},
        {"mp3", "*mp3*", Y},
        {"x", "**", Y},
        {"abcbc", "a*bc", Y},
        {"abcbd", "a*bc", N},
        // #
        {"a1", "a#", Y},
        {"ab", "a#", N},
        {"2002", "####", Y},
        // lists and ranges
        {"b", "[abc]", Y},
        {"d", "[abc]", N},
        {"d", "[!abc]", Y},
        {"a", "[!abc]", N},
        {"m", "[a-z]", Y},
        {"M", "[a-z]", N},
        {"5", "[0-9a-f]", Y},
        {"g", "[0-9a-f]", N},
        {"-", "[-a]", Y},
        {"-", "[a-]", Y},
        {"b", "[a-]", N},
        {"-", "[!-a]", N},
        {"x", "[]", N},
        {"x", "[!]", Y},
        // literal brackets
        {"*abc*", "[*]*[*]", Y},
        {"abc*", "[*]*[*]", N},
        {"*", "[*]*[*]", N},
        {"**", "[*]*[*]", Y},
        {"a?", "a[?]", Y},
        {"ab", "a[?]", N},
        {"#", "[#]", Y},
        {"[", "[[]", Y},
        {"a]", "a]", Y},
        {"]", "[]]", N},
        // header test
        {"<Holiday>", "<*>", Y},
        {"<>", "<*>", Y},
        {"<", "<*>", N},
        {"</end of file/>", "<*>", Y},
        // code-page letters compare by code
        {"\xE5", "[\xE0-\xFF]", Y},
        {"\xC5", "[\xE0-\xFF]", N},
        // invalid patterns
        {"a", "[abc", Bad},
        {"a", "a[", Bad},
        {"a", "[!", Bad},
        {"b", "[z-a]", Bad},
        {"", "[", Bad},
    };
    for (const MatchCase& c : cases)
        EXPECT_EQ(MatchesPattern(c.text, c.pattern), c.expected)
            << "text '" << c.text << "' pattern '" << c.pattern << "'";
}

TEST(MatchesPattern, InvalidPatternsSayWhatIsWrong)
{
    // The leading star shows that the fault is found beyond the first pattern character; the
    // message must quote the missing bracket.
    auto unclosed = WildcardPattern::Compile("*[abc");
    ASSERT_FALSE(unclosed);
    EXPECT_NE(unclosed.error().message.find("\"]\""), std::string::npos);
    auto descending = WildcardPattern::Compile("[z-a]");
    ASSERT_FALSE(descending);
    EXPECT_NE(descending.error().message.find("descending"), std::string::npos);
}

TEST(WildcardPattern, NamesItsLongestPlainRunAndWhetherTheRunDecides)
{
    using Shape = WildcardPattern::Shape;
    // The run is broken by "?", "#" and lists, even a list of one character: "*[M]P3*" yields only
    // "P3". When two runs are equally long the first wins, as in "*A?B*". Any shape but General
    // means that finding the run in the stated place settles the match; "#*MP3" is General because
    // a digit must also come first.
    struct Case {
        const char* pattern;
        const char* literal;
        Shape shape;
    } const cases[] = {
        {"*MP3*", "MP3", Shape::Anywhere},
        {"**.MP3*", ".MP3", Shape::Anywhere},  // stars run together
        {"*.MP3", ".MP3", Shape::End},
        {":\\MUSIC*", ":\\MUSIC", Shape::Start},
        {"A.TXT", "A.TXT", Shape::Whole},
        {"*A?B*", "A", Shape::General},
        {"*AB?CDE*", "CDE", Shape::General},
        {"*[M]P3*", "P3", Shape::General},
        {"#*MP3", "MP3", Shape::General},
        {"**", "", Shape::General},
        {"", "", Shape::General},
        {"*?*", "", Shape::General},
    };
    for (const Case& c : cases) {
        Expected<WildcardPattern> compiled = WildcardPattern::Compile(c.pattern);
        // The compiled pattern is dereferenced next, so a failed compile has to end the test here.
        ASSERT_TRUE(compiled) << c.pattern;
        WildcardPattern::LiteralRun run = compiled->literalRun();
        EXPECT_EQ(run.literal, c.literal) << c.pattern;
        EXPECT_EQ(run.shape, c.shape) << c.pattern;
    }
}

// Each list is its own: the 65,537th must not be taken for the first.
TEST(MatchesPattern, EveryListOfALongPatternKeepsItsOwnCharacters)
{
    // The list follows 65,536 "#" signs, so its zero-based position is 65,536, whose low 16 bits
    // equal those of position 0. If the two were confused, the last character would be tested as a
    // digit, and both expectations below would turn around.
    std::string pattern;
    std::string text;
    for (int i = 0; i < 65536; ++i) {
        pattern += "#";
        text += "7";
    }
    pattern += "[a]";
    EXPECT_EQ(MatchesPattern(text + "a", pattern), Y);
    EXPECT_EQ(MatchesPattern(text + "7", pattern), N);
}

// Star-heavy patterns must not backtrack exponentially.
TEST(MatchesPattern, StarHeavyPatternAnswersAtOnce)
{
    // With no "b" in the text, a naive matcher would try every way of sharing the letters among
    // the stars before giving up. Adding the "b" shows that the quick answer is not just an early
    // refusal.
    std::string text(10000, 'a');
    EXPECT_EQ(MatchesPattern(text, "*a*a*a*a*a*a*b"), N);
    EXPECT_EQ(MatchesPattern(text + "b", "*a*a*a*a*a*a*b"), Y);
    // The 200 pairs are easily met by 10,000 letters, so only the closing "*b" fails, after the
    // longest possible chain of stars.
    std::string manyStars;
    for (int i = 0; i < 200; ++i)
        manyStars += "*a";
    manyStars += "*b";
    EXPECT_EQ(MatchesPattern(text, manyStars), N);
}

}  // namespace
}  // namespace vdx
