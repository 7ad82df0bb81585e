// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "io/LineBlock.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vdx {

size_t FirstLoneCr(std::string_view block, size_t from, size_t to)
{
    const char* data = block.data();
    size_t at = from;
#if defined(__SSE2__)
    // Sixteen bytes at a time: a CR whose next byte is no LF. The next bytes
    // are read one further on, so the last sixteen go byte by byte.
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; at + 17 <= to && at + 17 <= block.size(); at += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + 1));
        const unsigned lone =
            unsigned(_mm_movemask_epi8(_mm_andnot_si128(_mm_cmpeq_epi8(next, lf), _mm_cmpeq_epi8(here, cr))));
        if (lone)
            return at + size_t(__builtin_ctz(lone));
    }
#endif
    for (; at < to; ++at)
        if (data[at] == '\r' && (at + 1 >= block.size() || data[at + 1] != '\n'))
            return at;
    return to;
}

}  // namespace vdx
