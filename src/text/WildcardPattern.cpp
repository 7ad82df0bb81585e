// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text/WildcardPattern.h"

#include "text/StarMatch.h"

#include <string>

namespace vdx {

// One pass from left to right turns the pattern into m_tokens; a list is taken in one step up to
// its "]". For example, "a[0-9]*" becomes Literal 'a', Set with index 0, Star. The first fault
// returns an Error, so a caller never gets a half-built pattern.
Expected<WildcardPattern> WildcardPattern::Compile(std::string_view pattern)
{
    WildcardPattern compiled;
    for (size_t i = 0; i < pattern.size(); ++i) {
        unsigned char ch = static_cast<unsigned char>(pattern[i]);
        switch (ch) {
        case '*':
            // A run of stars becomes one token: "a**b" gives three tokens, not four. literalRun()
            // relies on this when it takes a single Star token as the whole side of a literal.
            if (compiled.m_tokens.empty() || compiled.m_tokens.back().kind != Kind::Star)
                compiled.m_tokens.push_back({Kind::Star, 0, 0});
            break;
        case '?':
            compiled.m_tokens.push_back({Kind::AnyOne, 0, 0});
            break;
        case '#': {
            std::bitset<256> digits;
            for (int d = '0'; d <= '9'; ++d)
                digits.set(size_t(d));
            // The index is the size before the push_back below, so token and set stay paired only
            // in this order. The list case does the same.
            compiled.m_tokens.push_back({Kind::Set, 0, static_cast<uint32_t>(compiled.m_sets.size())});
            compiled.m_sets.push_back(digits);
            break;
        }
        case '[': {
            size_t close = pattern.find(']', i + 1);
            bool negated = i + 1 < pattern.size() && pattern[i + 1] == '!';
            if (negated)
                close = pattern.find(']', i + 2);
            if (close == std::string_view::npos)
                return Error{"a \"[\" without its \"]\" at position " + std::to_string(i + 1)};
            std::bitset<256> set;
            size_t j = i + 1 + (negated ? 1 : 0);
            while (j < close) {
                unsigned char low = static_cast<unsigned char>(pattern[j]);
                // A range needs its upper bound before the "]". In "[a-z]", close is 4 and j is 1,
                // so j + 2 = 3 passes; in "[a-]", close is 3 and the test fails, so 'a' and '-'
                // are added singly.
                if (j + 2 < close && pattern[j + 1] == '-') {
                    unsigned char high = static_cast<unsigned char>(pattern[j + 2]);
                    if (high < low)
                        return Error{"a range with descending bounds at position " + std::to_string(j + 1)};
                    // The counter is an int because an unsigned char would wrap from 255 to 0 and
                    // the loop would never end when high is 255.
                    for (int c = low; c <= high; ++c)
                        set.set(size_t(c));
                    j += 3;
                } else {
                    set.set(low);
                    ++j;
                }
            }
            // The flip covers all 256 byte values, so "[!]" matches any one byte while "[]"
            // matches none.
            if (negated)
                set.flip();
            compiled.m_tokens.push_back({Kind::Set, 0, static_cast<uint32_t>(compiled.m_sets.size())});
            compiled.m_sets.push_back(set);
            // The loop's ++i then steps past the "]".
            i = close;
            break;
        }
        default:
            compiled.m_tokens.push_back({Kind::Literal, ch, 0});
        }
    }
    return compiled;
}

inline bool WildcardPattern::tokenMatches(const Token& token, unsigned char ch) const
{
    switch (token.kind) {
    case Kind::Literal:
        return token.literal == ch;
    case Kind::AnyOne:
        return true;
    case Kind::Set:
        return m_sets[token.set].test(ch);
    // A star has no byte of its own to compare; matches() reports it through the first callback
    // instead.
    case Kind::Star:
        return false;
    }
    return false;
}

bool WildcardPattern::matches(std::string_view text) const
{
    // The first callback says which tokens are stars, the second compares one token with one byte.
    // The cast to unsigned char keeps bytes from 0x80 up within the 256 bits of a set.
    return MatchesWithStars(
        m_tokens.size(), text.size(), [this](size_t p) { return m_tokens[p].kind == Kind::Star; },
        [this, text](size_t p, size_t t) {
            return tokenMatches(m_tokens[p], static_cast<unsigned char>(text[t]));
        });
}

WildcardPattern::LiteralRun WildcardPattern::literalRun() const
{
    LiteralRun run;
    size_t bestStart = 0;
    size_t bestLength = 0;
    for (size_t i = 0; i < m_tokens.size();) {
        if (m_tokens[i].kind != Kind::Literal) {
            ++i;
            continue;
        }
        size_t start = i;
        while (i < m_tokens.size() && m_tokens[i].kind == Kind::Literal)
            ++i;
        // The strict comparison keeps the first of equally long runs: "ab*cd" yields "ab", and its
        // shape stays General because two sides of text remain.
        if (i - start > bestLength) {
            bestStart = start;
            bestLength = i - start;
        }
    }
    for (size_t i = bestStart; i < bestStart + bestLength; ++i)
        run.literal.push_back(char(m_tokens[i].literal));
    if (bestLength == 0)
        return run;

    // Stars are merged at compile time, so the shapes are token counts.
    const size_t before = bestStart;
    const size_t after = m_tokens.size() - bestStart - bestLength;
    // The token itself is checked as well as the count: "?abc" also has one token before its
    // literal, but must stay General since the literal alone can't decide it.
    const bool starBefore = before == 1 && m_tokens.front().kind == Kind::Star;
    const bool starAfter = after == 1 && m_tokens.back().kind == Kind::Star;
    if (before == 0 && after == 0)
        run.shape = Shape::Whole;
    else if (starBefore && starAfter)
        run.shape = Shape::Anywhere;
    else if (before == 0 && starAfter)
        run.shape = Shape::Start;
    else if (starBefore && after == 0)
        run.shape = Shape::End;
    return run;
}

PatternMatch MatchesPattern(std::string_view text, std::string_view pattern)
{
    Expected<WildcardPattern> compiled = WildcardPattern::Compile(pattern);
    // The text of the Error is dropped here; a caller that wants to show it has to use Compile()
    // itself.
    if (!compiled)
        return PatternMatch::InvalidPattern;
    return compiled->matches(text) ? PatternMatch::Match : PatternMatch::NoMatch;
}

}  // namespace vdx
