// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text/CaseBlindFinder.h"

#include "text/CaseFold.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Searches text for an upper-cased literal by testing cheap bytes first and comparing the whole
// literal only where they fit. The constructor works out which text bytes can stand for the
// literal's first and last byte. find() clips the range, lets a vector loop test blocks of starts
// where the processor has one, and leaves the remaining starts to the scalar loop. The position is
// handed from one loop to the next, so starts are tried in ascending order and the first match
// wins.
#define VDX_X86 1
#endif

namespace vdx {

namespace {

// Every byte whose upper case is `upper`; no byte has more than two.
void Preimages(unsigned char upper, unsigned char (&out)[2])
{
    // Both slots start as the byte itself, so they are set even if no byte maps to it. For 'K' the
    // scan finds 0x4B and 0x6B and stops there.
    int found = 0;
    out[0] = out[1] = upper;
    for (int ch = 0; ch < 256 && found < 2; ++ch)
        if (kUpperCp1252[size_t(ch)] == upper)
            out[found++] = static_cast<unsigned char>(ch);
    if (found == 1)
        out[1] = out[0];
}

}  // namespace

CaseBlindFinder::CaseBlindFinder(std::string_view upperLiteral) : m_literal(upperLiteral)
{
    // An empty literal has no front or back byte, hence the precondition. With a single byte, both
    // pairs come out the same.
    Preimages(static_cast<unsigned char>(m_literal.front()), m_first);
    Preimages(static_cast<unsigned char>(m_literal.back()), m_last);
}

bool CaseBlindFinder::matchesAt(std::string_view text, size_t at) const
{
    // Only the text side is upper-cased, so a literal holding 'a' would match nothing. The range
    // is not checked here; callers must leave size() bytes after at.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data()) + at;
    for (size_t i = 0; i < m_literal.size(); ++i)
        if (kUpperCp1252[p[i]] != static_cast<unsigned char>(m_literal[i]))
            return false;
    return true;
}

size_t CaseBlindFinder::findScalar(const unsigned char* text, size_t from, size_t lastStart) const
{
    // The view ends where a match at lastStart would end. If the vector loop has used up every
    // start, from is past lastStart and the loop below does not run.
    const std::string_view view(reinterpret_cast<const char*>(text), lastStart + m_literal.size());
    for (size_t at = from; at <= lastStart; ++at) {
        const unsigned char ch = text[at];
        if ((ch == m_first[0] || ch == m_first[1]) && matchesAt(view, at))
            return at;
    }
    return npos;
}

#ifdef VDX_X86

namespace {

// The first start in a mask of starts (bit i: at + i) where the whole
// literal stands, or npos.
inline size_t FirstWholeMatch(const CaseBlindFinder& finder, std::string_view text, size_t at, unsigned mask)
{
    // Clearing the lowest set bit each round visits the starts in ascending order: mask 0b10100
    // tries at + 2, then at + 4.
    for (; mask; mask &= mask - 1) {
        const size_t candidate = at + size_t(__builtin_ctz(mask));
        if (finder.matchesAt(text, candidate))
            return candidate;
    }
    return CaseBlindFinder::npos;
}

// Compares the first and the last byte of the literal at 32 (or 16) starts
// at once; only starts where both fit are checked in full.
__attribute__((target("avx2"))) size_t FindAvx2(const CaseBlindFinder& finder, const unsigned char* text,
                                                size_t& at, size_t lastStart, const unsigned char* first,
                                                const unsigned char* last)
{
    const size_t lastOffset = finder.size() - 1;
    const std::string_view view(reinterpret_cast<const char*>(text), lastStart + finder.size());
    const __m256i first0 = _mm256_set1_epi8(char(first[0]));
    const __m256i first1 = _mm256_set1_epi8(char(first[1]));
    const __m256i last0 = _mm256_set1_epi8(char(last[0]));
    const __m256i last1 = _mm256_set1_epi8(char(last[1]));
    // A block runs only if all 32 starts are at or before lastStart, which also keeps the tail
    // load inside the range. With lastStart 40 the block at 0 runs, and starts 32 to 40 are left
    // in at for findScalar.
    for (; at + 32 <= lastStart + 1; at += 32) {
        const __m256i head = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + at));
        const __m256i tail = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + at + lastOffset));
        const __m256i headHit =
            _mm256_or_si256(_mm256_cmpeq_epi8(head, first0), _mm256_cmpeq_epi8(head, first1));
        const __m256i tailHit =
            _mm256_or_si256(_mm256_cmpeq_epi8(tail, last0), _mm256_cmpeq_epi8(tail, last1));
        // Bit i is set when the byte at start at + i fits the literal's first byte and the one
        // lastOffset further on fits its last.
        const unsigned mask = unsigned(_mm256_movemask_epi8(_mm256_and_si256(headHit, tailHit)));
        if (mask) {
            const size_t found = FirstWholeMatch(finder, view, at, mask);
            if (found != CaseBlindFinder::npos)
                return found;
        }
    }
    return CaseBlindFinder::npos;
}

size_t FindSse2(const CaseBlindFinder& finder, const unsigned char* text, size_t& at, size_t lastStart,
                const unsigned char* first, const unsigned char* last)
{
    const size_t lastOffset = finder.size() - 1;
    const std::string_view view(reinterpret_cast<const char*>(text), lastStart + finder.size());
    const __m128i first0 = _mm_set1_epi8(char(first[0]));
    const __m128i first1 = _mm_set1_epi8(char(first[1]));
    const __m128i last0 = _mm_set1_epi8(char(last[0]));
    const __m128i last1 = _mm_set1_epi8(char(last[1]));
    // The same bound with 16 starts: for lastStart 40 the blocks at 0 and 16 run, and starts 32 to
    // 40 are left over.
    for (; at + 16 <= lastStart + 1; at += 16) {
        const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at + lastOffset));
        const __m128i headHit = _mm_or_si128(_mm_cmpeq_epi8(head, first0), _mm_cmpeq_epi8(head, first1));
        const __m128i tailHit = _mm_or_si128(_mm_cmpeq_epi8(tail, last0), _mm_cmpeq_epi8(tail, last1));
        const unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(headHit, tailHit)));
        if (mask) {
            const size_t found = FirstWholeMatch(finder, view, at, mask);
            if (found != CaseBlindFinder::npos)
                return found;
        }
    }
    return CaseBlindFinder::npos;
}

bool HasAvx2()
{
    // The comma runs the set-up before the query, and the static keeps the answer, so the
    // processor is asked once.
    static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    return has;
}

}  // namespace

#endif

CaseBlindFinder::Path CaseBlindFinder::fastestPath()
{
#ifdef VDX_X86
    return HasAvx2() ? Path::Avx2 : Path::Sse2;
#else
    return Path::Scalar;
#endif
}

size_t CaseBlindFinder::find(std::string_view text, size_t from, size_t to) const
{
    return find(text, from, to, fastestPath());
}

size_t CaseBlindFinder::find(std::string_view text, size_t from, size_t to, Path path) const
{
    if (to > text.size())
        to = text.size();
    // Testing from >= to first keeps to - from from wrapping around. Past this line at least one
    // start fits: 10 bytes and a literal of 4 give lastStart 6.
    if (from >= to || to - from < m_literal.size())
        return npos;
    const size_t lastStart = to - m_literal.size();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    size_t at = from;
#ifdef VDX_X86
    // This relies on the enumerators running from slowest to fastest: asking for Avx2 where only
    // Sse2 is available gives Sse2.
    path = std::min(path, fastestPath());
    size_t found = npos;
    if (path == Path::Avx2)
        found = FindAvx2(*this, bytes, at, lastStart, m_first, m_last);
    else if (path == Path::Sse2)
        found = FindSse2(*this, bytes, at, lastStart, m_first, m_last);
    if (found != npos)
        return found;
#else
    (void)path;
#endif
    // The vector loops advance at by reference, so this tries just the starts they did not cover;
    // with Path::Scalar at is still from.
    return findScalar(bytes, at, lastStart);
}

}  // namespace vdx
