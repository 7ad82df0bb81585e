// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// MatchesPattern on any pattern and text, checked against a plain
// recursive reading of the wildcard rules.

#include "FuzzSupport.h"
#include "text/WildcardPattern.h"

#include <optional>

using namespace vdx;

namespace {

// The rules as they read: each step looks at the pattern text itself.
// Returns nullopt for an invalid pattern.
class ReferenceMatch {
public:
    // The memo also has cells for the position past each end: pattern "a*" and text "abc" take 3 *
    // 4 = 12.
    ReferenceMatch(std::string_view pattern, std::string_view text)
        : m_pattern(pattern), m_text(text), m_memo((pattern.size() + 1) * (text.size() + 1), -1)
    {
    }

    std::optional<bool> run()
    {
        // Must come first: at() and inList() rely on every list having its closing bracket.
        if (!valid())
            return std::nullopt;
        return at(0, 0);
    }

private:
    // Where the list that opens at p closes, or npos.
    size_t listEnd(size_t p) const
    {
        // The search starts right after "[" or "[!", so a "]" there closes an empty list.
        size_t first = p + 1;
        if (first < m_pattern.size() && m_pattern[first] == '!')
            ++first;
        return m_pattern.find(']', first);
    }

    bool valid() const
    {
        for (size_t p = 0; p < m_pattern.size(); ++p) {
            if (m_pattern[p] != '[')
                continue;
            size_t close = listEnd(p);
            if (close == std::string_view::npos)
                return false;
            size_t j = p + 1 + (m_pattern[p + 1] == '!' ? 1 : 0);
            while (j < close) {
                // A '-' makes a range only with a byte after it inside the list. In "[a-]" the
                // list closes at 3 and j + 2 is 3 too, so 'a' and '-' stand for themselves.
                if (j + 2 < close && m_pattern[j + 1] == '-') {
                    // Compared unsigned, so bytes above 127 sort after ASCII whatever the sign of
                    // char.
                    if (uint8_t(m_pattern[j + 2]) < uint8_t(m_pattern[j]))
                        return false;
                    j += 3;
                } else {
                    ++j;
                }
            }
            // Goes on behind the list, as a '[' inside it is an ordinary member.
            p = close;
        }
        return true;
    }

    bool inList(size_t open, size_t close, uint8_t ch) const
    {
        bool negated = m_pattern[open + 1] == '!';
        size_t j = open + 1 + (negated ? 1 : 0);
        bool found = false;
        while (j < close) {
            if (j + 2 < close && m_pattern[j + 1] == '-') {
                found = found || (ch >= uint8_t(m_pattern[j]) && ch <= uint8_t(m_pattern[j + 2]));
                j += 3;
            } else {
                found = found || ch == uint8_t(m_pattern[j]);
                ++j;
            }
        }
        // An empty list finds nothing, so "[]" matches no byte and "[!]" matches any one.
        return found != negated;
    }

    // Tells whether the pattern from p on matches all of the text from t on. Each pair is worked
    // out once; without the memo, patterns with several stars could take exponential time.
    bool at(size_t p, size_t t)
    {
        int8_t& known = m_memo[p * (m_text.size() + 1) + t];
        if (known >= 0)
            return known;
        bool result;
        if (p == m_pattern.size()) {
            result = t == m_text.size();
        } else if (m_pattern[p] == '*') {
            // The star either ends here or takes one byte and stays at p to take more. It is tried
            // before the end-of-text test so that "a*" matches "a".
            result = at(p + 1, t) || (t < m_text.size() && at(p, t + 1));
        } else if (t == m_text.size()) {
            result = false;
        } else {
            uint8_t ch = uint8_t(m_text[t]);
            switch (m_pattern[p]) {
            case '?':
                result = at(p + 1, t + 1);
                break;
            case '#':
                result = ch >= '0' && ch <= '9' && at(p + 1, t + 1);
                break;
            case '[': {
                size_t close = listEnd(p);
                // However long the list is, it uses up one byte of text.
                result = inList(p, close, ch) && at(close + 1, t + 1);
                break;
            }
            default:
                result = ch == uint8_t(m_pattern[p]) && at(p + 1, t + 1);
            }
        }
        m_memo[p * (m_text.size() + 1) + t] = result;
        return result;
    }

    std::string_view m_pattern;
    std::string_view m_text;
    std::vector<int8_t> m_memo;  // -1 unknown, else the answer for (p, t)
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzInput input(data, size);
    const std::string pattern = input.part();
    const std::string_view text = input.rest();

    PatternMatch match = MatchesPattern(text, pattern);
    Expected<WildcardPattern> compiled = WildcardPattern::Compile(pattern);
    // Both entry points must agree on which patterns are invalid, then on the answer.
    VDX_FUZZ_CHECK(compiled.ok() == (match != PatternMatch::InvalidPattern));
    if (compiled)
        VDX_FUZZ_CHECK(compiled->matches(text) == (match == PatternMatch::Match));

    // The reference is quadratic in memory: keep it to inputs of fuzzing size.
    if (pattern.size() * text.size() <= 200000) {
        std::optional<bool> expected = ReferenceMatch(pattern, text).run();
        VDX_FUZZ_CHECK(expected.has_value() == compiled.ok());
        if (expected)
            VDX_FUZZ_CHECK(*expected == (match == PatternMatch::Match));
    }
    return 0;
}
