// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text/UnicodeWildcard.h"

#include "text/StarMatch.h"

namespace vdx {

namespace {

// Pattern and text must both pass through here, or equal names could differ. Composing makes "e"
// followed by U+0301 the same single character as U+00E9, and UTF-32 gives each code point one
// element, so "?" takes a character beyond U+FFFF whole.
std::u32string Folded(const QString& text)
{
    return text.toCaseFolded().normalized(QString::NormalizationForm_C).toStdU32String();
}

}  // namespace

std::optional<UnicodeWildcard> UnicodeWildcard::Compile(const QString& pattern)
{
    const std::u32string chars = Folded(pattern);
    UnicodeWildcard compiled;
    for (size_t at = 0; at < chars.size(); ++at) {
        const char32_t ch = chars[at];
        Token token{Kind::Literal, ch, false, {}};
        if (ch == U'?') {
            token.kind = Kind::AnyOne;
        } else if (ch == U'*') {
            token.kind = Kind::Star;
        } else if (ch == U'#') {
            token.kind = Kind::Digit;
        } else if (ch == U'[') {
            // The first "]" closes the list and so cannot be a member: "[]" matches no character,
            // "[!]" any one.
            const size_t close = chars.find(U']', at + 1);
            if (close == std::u32string::npos)
                return std::nullopt;
            token.kind = Kind::Set;
            size_t from = at + 1;
            if (from < close && chars[from] == U'!') {
                token.negated = true;
                ++from;
            }
            // In "[!a-c]" close is 5 and from is 2: the range a to c is stored and i skips to its
            // end. In "[a-]" no character follows the "-" before the "]", so "a" and "-" are
            // stored as ranges of one.
            for (size_t i = from; i < close; ++i) {
                // "-" first or last stands for itself.
                if (i + 2 < close && chars[i + 1] == U'-') {
                    // Compared after folding, so "[A-Z]" is the range a to z and "[Z-a]" is
                    // refused.
                    if (chars[i] > chars[i + 2])
                        return std::nullopt;
                    token.ranges.emplace_back(chars[i], chars[i + 2]);
                    i += 2;
                } else {
                    token.ranges.emplace_back(chars[i], chars[i]);
                }
            }
            at = close;
        }
        compiled.m_tokens.push_back(std::move(token));
    }
    return compiled;
}

bool UnicodeWildcard::tokenMatches(const Token& token, char32_t ch) const
{
    switch (token.kind) {
    case Kind::Literal:
        return ch == token.literal;
    case Kind::AnyOne:
        return true;
    case Kind::Digit:
        // Digits of other scripts do not match "#".
        return ch >= U'0' && ch <= U'9';
    case Kind::Set:
        for (const auto& [low, high] : token.ranges)
            if (ch >= low && ch <= high)
                return !token.negated;
        return token.negated;
    // MatchesWithStars() tests for a star before it asks for a match, so matches() does not lead
    // here.
    case Kind::Star:
        break;
    }
    return false;
}

bool UnicodeWildcard::matches(std::string_view utf8) const
{
    return matches(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
}

bool UnicodeWildcard::matches(const QString& text) const
{
    const std::u32string chars = Folded(text);
    // p counts tokens and t folded code points, not bytes or UTF-16 units. A pattern without
    // tokens matches only empty text.
    return MatchesWithStars(
        m_tokens.size(), chars.size(), [this](size_t p) { return m_tokens[p].kind == Kind::Star; },
        [this, &chars](size_t p, size_t t) { return tokenMatches(m_tokens[p], chars[t]); });
}

}  // namespace vdx
