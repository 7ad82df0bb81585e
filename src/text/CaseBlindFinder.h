// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <string_view>

namespace vdx {

// Finds an upper-cased literal in text without regard to case, exactly as
// comparing the upper-cased text would (kUpperCp1252): a text byte matches a
// literal byte when its upper case is that byte. Used to skip the lines
// that cannot match a pattern before the full match runs.
class CaseBlindFinder {
public:
    static constexpr size_t npos = std::string_view::npos;

    // The ways of comparing, slowest first. find() takes the fastest the
    // processor has; the others stay reachable so each can be checked.
    enum class Path { Scalar, Sse2, Avx2 };
    static Path fastestPath();

    // upperLiteral: not empty.
    explicit CaseBlindFinder(std::string_view upperLiteral);

    // The first position p, from <= p and p + size() <= to, where the literal
    // starts in text; npos when there is none.
    size_t find(std::string_view text, size_t from, size_t to) const;
    // The same by the given way; one the processor lacks gives way to the
    // fastest it has.
    size_t find(std::string_view text, size_t from, size_t to, Path path) const;

    // The literal stands at position at of text (at + size() <= text.size()).
    bool matchesAt(std::string_view text, size_t at) const;

    size_t size() const { return m_literal.size(); }
    const std::string& literal() const { return m_literal; }

private:
    size_t findScalar(const unsigned char* text, size_t from, size_t lastStart) const;

    std::string m_literal;
    // The bytes whose upper case is the literal's first and last byte; at
    // most two each (a letter and its lower case), the same byte twice if one.
    unsigned char m_first[2];
    unsigned char m_last[2];
};

}  // namespace vdx
