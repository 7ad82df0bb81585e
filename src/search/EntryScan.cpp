// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "search/EntryScan.h"

#include "text/CaseFold.h"

namespace vdx {

// Decides whether an entry's path matches an upper-cased wildcard pattern, with the cheapest test
// that settles it. The constructor takes the pattern's plain run and shape, and matches() compares
// that run with the path as stored. Only the General shape, or a pattern without a finder, needs
// the full match on the upper-cased path.
EntryPattern::EntryPattern(WildcardPattern upperPattern) : m_pattern(std::move(upperPattern))
{
    WildcardPattern::LiteralRun run = m_pattern.literalRun();
    m_shape = run.shape;
    // A run across a line break could never be found inside one line.
    if (!run.literal.empty() && run.literal.find_first_of("\r\n") == std::string::npos)
        m_finder.emplace(run.literal);
}

std::string_view UpperCasedPath::upper()
{
    if (!m_ready) {
        UpperInto(m_path, m_upper);
        m_ready = true;
    }
    return m_upper;
}

bool EntryPattern::matches(UpperCasedPath& entry, size_t runAt) const
{
    const std::string_view path = entry.path();
    if (m_finder) {
        const size_t length = m_finder->size();
        switch (m_shape) {
        case WildcardPattern::Shape::Anywhere:
            if (runAt == CaseBlindFinder::npos)
                return m_finder->find(path, 0, path.size()) != CaseBlindFinder::npos;
            // runAt counts from the start of the line, where the path is the first field, so the
            // run must also end inside the path: a run of 4 at 8 ends at 12 and misses a path of
            // 10.
            return runAt + length <= path.size();
        case WildcardPattern::Shape::Start:
            return path.size() >= length && m_finder->matchesAt(path, 0);
        case WildcardPattern::Shape::End:
            // The length test comes first because the unsigned subtraction would wrap for a path
            // shorter than the run.
            return path.size() >= length && m_finder->matchesAt(path, path.size() - length);
        case WildcardPattern::Shape::Whole:
            return path.size() == length && m_finder->matchesAt(path, 0);
        case WildcardPattern::Shape::General:
            break;
        }
    }
    return m_pattern.matches(entry.upper());
}

}  // namespace vdx
