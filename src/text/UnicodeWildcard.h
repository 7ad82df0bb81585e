// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vdx {

// The wildcards of WildcardPattern ("?", "*", "#", "[list]", "[!list]") over
// Unicode text, case-blind by Unicode case folding: for names the code page
// cannot hold, where the byte pattern would see only "?".
class UnicodeWildcard {
public:
    // Nothing for an unclosed "[" or a descending range.
    static std::optional<UnicodeWildcard> Compile(const QString& pattern);

    // Whether the whole UTF-8 text matches, folded as the pattern was.
    bool matches(std::string_view utf8) const;
    bool matches(const QString& text) const;

private:
    enum class Kind : unsigned char { Literal, AnyOne, Star, Digit, Set };
    struct Token {
        Kind kind;
        char32_t literal;
        bool negated;
        std::vector<std::pair<char32_t, char32_t>> ranges;
    };
    bool tokenMatches(const Token& token, char32_t ch) const;

    std::vector<Token> m_tokens;
};

}  // namespace vdx
