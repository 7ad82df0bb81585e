// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "catalogue/CatalogueFormat.h"
#include "io/LineBlock.h"
#include "io/LineReader.h"
#include "search/MirrorScope.h"
#include "text/CaseBlindFinder.h"
#include "text/WildcardPattern.h"

#include <optional>
#include <string>
#include <string_view>

namespace vdx {

// An entry's path and its upper case, made only when a pattern needs it and
// then only once however many patterns ask.
class UpperCasedPath {
public:
    void reset(std::string_view path)
    {
        m_path = path;
        m_ready = false;
    }
    std::string_view path() const { return m_path; }
    std::string_view upper();

private:
    std::string_view m_path;
    std::string m_upper;  // reused from line to line
    bool m_ready = false;
};

// A compiled, upper-cased pattern for entry paths, with the cheap test that
// comes first: a path can only match when it holds the pattern's longest
// plain run, so lines without that run are never split or upper-cased, and
// for "*L*", "L*", "*L" and "L" the run alone decides.
class EntryPattern {
public:
    explicit EntryPattern(WildcardPattern upperPattern);

    // Null when every line has to be matched in full (no plain run, or one
    // holding a line break).
    const CaseBlindFinder* finder() const { return m_finder ? &*m_finder : nullptr; }

    // Whether the path (an entry's field 0) matches after upper-casing;
    // runAt is where the first occurrence of this finder's run starts in the
    // line, as ScanEntries reports it, or npos when not known.
    bool matches(UpperCasedPath& path, size_t runAt) const;

private:
    WildcardPattern m_pattern;
    WildcardPattern::Shape m_shape;
    std::optional<CaseBlindFinder> m_finder;
};

// The first line at or after the line start `from` whose first field passes
// the first-field test, or the block's size.
inline size_t NextHeaderLine(std::string_view block, size_t from, size_t& lineEnd)
{
    for (size_t at = from; (at = NextLineBeginningWith(block, at, '<')) < block.size();) {
        lineEnd = LineEndIn(block, at);
        if (PassesWholeLineTest(FirstField(block.substr(at, lineEnd - at))))
            return at;
        at = NextLineStart(block, lineEnd);
    }
    return block.size();
}

// Where ScanEntries stands, for a reader that needs it: where the last
// header line starts in the file, and the number of the line handed to
// onEntry among the lines after that header (from 0, empty lines counted).
struct EntryPlace {
    uint64_t headerOffset = 0;
    uint64_t line = 0;
};

// The reading the search and the list export share. Each line whose first
// field passes the first-field test goes, in file order, to
// onHeader(firstField), which returns the scope decision for the lines
// after it, or nothing to stop reading. Each other line that is in scope,
// not empty and not the end line goes to onEntry(line, runAt). With a
// finder, lines that do not hold its run are passed over and runAt is where
// the first occurrence starts; without one runAt is npos. The finder is
// looked at anew after each header, so onHeader may change it for the
// mirror it enters. With place, it is kept up to date for onHeader and
// onEntry; lines are counted only then, and only in scope. Returns false
// when onHeader stopped the reading.
template<class OnHeader, class OnEntry>
bool ScanEntries(LineReader& reader, const CaseBlindFinder* const& finder, OnHeader&& onHeader,
                 OnEntry&& onEntry, EntryPlace* place = nullptr)
{
    bool inScope = false;
    std::string_view block;
    while (reader.nextBlock(block)) {
        const uint64_t blockAt = reader.position() - block.size();
        size_t counted = 0;  // the lines before this line start are in place->line
        const auto placeAt = [&](size_t lineStart) {
            if (place) {
                place->line += LineEndsBetween(block, counted, lineStart);
                counted = lineStart;
            }
        };
        size_t pos = 0;
        while (pos < block.size()) {
            size_t headerEnd = 0;
            const size_t header = NextHeaderLine(block, pos, headerEnd);
            if (inScope && finder) {
                for (size_t from = pos;;) {
                    const size_t at = finder->find(block, from, header);
                    if (at == CaseBlindFinder::npos)
                        break;
                    const size_t start = LineStartOf(block, from, at);
                    const size_t end = LineEndIn(block, at + finder->size());
                    const std::string_view line = block.substr(start, end - start);
                    if (line != kEndLine) {
                        placeAt(start);
                        onEntry(line, at - start);
                    }
                    from = NextLineStart(block, end);
                }
            } else if (inScope) {
                for (size_t from = pos; from < header;) {
                    const size_t end = LineEndIn(block, from);
                    const std::string_view line = block.substr(from, end - from);
                    if (!line.empty() && line != kEndLine) {
                        placeAt(from);
                        onEntry(line, CaseBlindFinder::npos);
                    }
                    from = NextLineStart(block, end);
                }
            }
            if (header == block.size())
                break;
            pos = NextLineStart(block, headerEnd);
            if (place) {
                *place = {blockAt + header, 0};
                counted = pos;
            }
            const std::optional<bool> decision =
                onHeader(FirstField(block.substr(header, headerEnd - header)));
            if (!decision)
                return false;
            inScope = *decision;
        }
        if (inScope)
            placeAt(block.size());
    }
    return true;
}

// What the search and the list export do at a mirror's header line, in
// this order: the cancel test, the event queue, then the mirror's scope
// decision, which becomes inScope. Nothing is returned when the reading stops.
inline std::optional<bool> EnterMirror(const MirrorReadingHooks& hooks, std::string_view header,
                                       std::string& mirrorName, bool& inScope)
{
    if (hooks.cancelRequested && hooks.cancelRequested())
        return std::nullopt;
    if (hooks.letEventQueueRun && !hooks.letEventQueueRun())
        return std::nullopt;
    mirrorName.assign(NameOfHeader(header));
    inScope = hooks.mirrorInScope ? hooks.mirrorInScope(mirrorName, inScope) : true;
    return inScope;
}

}  // namespace vdx
