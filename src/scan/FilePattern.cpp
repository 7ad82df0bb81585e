// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "scan/FilePattern.h"

#include "text/CaseFold.h"
#include "text/StarMatch.h"

namespace vdx {

namespace {

// pattern is upper-cased already; name is upper-cased on the fly, so a
// match costs no allocation.
bool GlobMatches(std::string_view pattern, std::string_view name)
{
    // The matcher sees only the two lengths and these callbacks, which turn positions into
    // characters: the first says whether a pattern position holds a star, the second whether one
    // pattern character accepts one name character.
    return MatchesWithStars(
        pattern.size(), name.size(), [pattern](size_t p) { return pattern[p] == '*'; },
        [pattern, name](size_t p, size_t n) {
            return pattern[p] == '?' || pattern[p] == UpperCp1252(name[n]);
        });
}

}  // namespace

FilePattern::FilePattern(std::string_view patterns) : m_text(patterns)
{
    for (;;) {
        size_t stop = patterns.find(';');
        // After the last ";" stop is npos, and substr then takes the whole rest, so the final
        // piece is handled before the loop ends.
        std::string_view piece = patterns.substr(0, stop);
        if (size_t first = piece.find_first_not_of(' '); first != std::string_view::npos) {
            // For " *.c " first is 1 and the last non-blank is at 3, so 3 + 1 - 1 = 3 characters
            // remain.
            piece = piece.substr(first, piece.find_last_not_of(' ') + 1 - first);
            m_patterns.push_back(Upper(piece));
            if (piece.find_first_not_of('*') == std::string_view::npos || piece == "*.*")
                m_everyFile = true;
        }
        if (stop == std::string_view::npos)
            break;
        patterns.remove_prefix(stop + 1);
    }
}

bool FilePattern::matches(std::string_view name) const
{
    if (m_everyFile)
        return true;
    for (const std::string& pattern : m_patterns) {
        std::string_view whole = pattern;
        if (GlobMatches(whole, name))
            return true;
        // "READ.*" is tried a second time as "READ". The size test keeps size() - 2 from wrapping
        // below zero.
        if (whole.size() >= 2 && whole.substr(whole.size() - 2) == ".*" &&
            GlobMatches(whole.substr(0, whole.size() - 2), name))
            return true;
    }
    return false;
}

}  // namespace vdx
