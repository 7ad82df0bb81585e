// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>

namespace vdx {

// Whether a whole text matches a whole pattern of elements where "*" takes
// any run and every other element exactly one character. isStar(p) tells a
// star; matchesAt(p, t) whether element p takes character t. Every element
// but a star takes one character, so returning to the last star is enough:
// the match stays O(text x pattern) on any input.
template<class IsStar, class MatchesAt>
bool MatchesWithStars(size_t patternSize, size_t textSize, IsStar isStar, MatchesAt matchesAt)
{
    size_t p = 0;
    size_t t = 0;
    size_t starP = patternSize;  // none yet
    size_t starT = 0;
    while (t < textSize) {
        if (p < patternSize && isStar(p)) {
            starP = p++;
            starT = t;
        } else if (p < patternSize && matchesAt(p, t)) {
            ++p;
            ++t;
        } else if (starP != patternSize) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < patternSize && isStar(p))
        ++p;
    return p == patternSize;
}

}  // namespace vdx
