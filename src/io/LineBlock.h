// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstring>
#include <string_view>

namespace vdx {

// Lines inside a block from LineReader::nextBlock, split by the same rule as
// LineReader::next: a line ends at CR, and an LF right after that CR belongs
// to the terminator. Positions are offsets into the block; `from` arguments
// are always the start of a line.

// Where the line running through `from` ends: its CR, or the block's end.
inline size_t LineEndIn(std::string_view block, size_t from)
{
    const void* cr = std::memchr(block.data() + from, '\r', block.size() - from);
    return cr ? size_t(static_cast<const char*>(cr) - block.data()) : block.size();
}

// The start of the line after the one that ends at lineEnd.
inline size_t NextLineStart(std::string_view block, size_t lineEnd)
{
    if (lineEnd >= block.size())
        return block.size();
    size_t next = lineEnd + 1;
    if (next < block.size() && block[next] == '\n')
        ++next;
    return next;
}

// The start of the line that holds position `at`, given a line start `from`
// at or before it. A result after `at` means `at` is the LF of a terminator.
inline size_t LineStartOf(std::string_view block, size_t from, size_t at)
{
    const void* cr = ::memrchr(block.data() + from, '\r', at - from);
    if (!cr)
        return from;
    return NextLineStart(block, size_t(static_cast<const char*>(cr) - block.data()));
}

// The lines that end in [from, to), a line start: one CR each.
inline size_t LineEndsBetween(std::string_view block, size_t from, size_t to)
{
    size_t count = 0;
    const char* at = block.data() + from;
    const char* const end = block.data() + to;
    while (const void* cr = std::memchr(at, '\r', size_t(end - at))) {
        ++count;
        at = static_cast<const char*>(cr) + 1;
    }
    return count;
}

// True when the block's last line ends in CR or CR LF; a last line without
// one, even if it ends in a lone LF, has no terminator.
inline bool EndsWithTerminator(std::string_view block)
{
    return !block.empty() &&
        (block.back() == '\r' ||
         (block.back() == '\n' && block.size() >= 2 && block[block.size() - 2] == '\r'));
}

// True when position `at` (after the line start `from`) begins a line.
inline bool StartsLine(std::string_view block, size_t from, size_t at)
{
    if (at == from)
        return true;
    const char before = block[at - 1];
    return before == '\r' || (before == '\n' && at - 1 > from && block[at - 2] == '\r');
}

// The first CR in [from, to) that is not followed by an LF inside the
// block (a CR-only line end, or a CR whose LF would be past the block), or
// `to` when every CR there is part of a CR LF.
size_t FirstLoneCr(std::string_view block, size_t from, size_t to);

// The first line at or after the line start `from` that begins with `first`,
// or the block's size when there is none.
inline size_t NextLineBeginningWith(std::string_view block, size_t from, char first)
{
    for (size_t at = from; at < block.size(); ++at) {
        const void* found = std::memchr(block.data() + at, first, block.size() - at);
        if (!found)
            return block.size();
        at = size_t(static_cast<const char*>(found) - block.data());
        if (StartsLine(block, from, at))
            return at;
    }
    return block.size();
}

}  // namespace vdx
