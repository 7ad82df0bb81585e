// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/Error.h"

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vdx {

// A compiled wildcard pattern: "?" one character, "*" any run, "#" one digit,
// "[list]" / "[!list]" one character in / not in the list, where a list holds
// characters and ranges "a-z" ("-" first or last stands for itself).
// The whole text must match the whole pattern; bytes are compared exactly.
class WildcardPattern {
public:
    // An unclosed "[" or a range with descending bounds gives an Error.
    static Expected<WildcardPattern> Compile(std::string_view pattern);

    bool matches(std::string_view text) const;

    // What a search for plain text can tell about the pattern: every text
    // that matches holds `literal`, the pattern's longest run of plain
    // characters (empty when it has none). Unless the shape is General, the
    // literal alone decides: the pattern is "*L*" (Anywhere), "L*" (Start),
    // "*L" (End) or just "L" (Whole).
    enum class Shape { General, Anywhere, Start, End, Whole };
    struct LiteralRun {
        std::string literal;
        Shape shape = Shape::General;
    };
    LiteralRun literalRun() const;

private:
    enum class Kind : unsigned char { Literal, AnyOne, Star, Set };
    struct Token {
        Kind kind;
        unsigned char literal;
        uint32_t set;  // index into m_sets for Kind::Set
    };

    bool tokenMatches(const Token& token, unsigned char ch) const;

    std::vector<Token> m_tokens;
    std::vector<std::bitset<256>> m_sets;
};

enum class PatternMatch { NoMatch, Match, InvalidPattern };

// One-off match of text against pattern.
PatternMatch MatchesPattern(std::string_view text, std::string_view pattern);

}  // namespace vdx
