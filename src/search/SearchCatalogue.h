// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "catalogue/OriginalNames.h"
#include "common/Error.h"
#include "io/LargeArray.h"
#include "search/MirrorScope.h"
#include "text/WildcardPattern.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vdx {

// Hits kept in one block of text: a million hits cost no million allocations.
// A hit is the mirror name followed directly by the entry's path; its size
// and where the mirror name ends are kept beside it.
class SearchHits {
public:
    void clear();
    // original: the entry's path as the file system named it ("folder/name",
    // UTF-8), when the catalogue's path lost characters.
    void append(std::string_view mirrorName, std::string_view path, int64_t bytes = 0,
                const std::string* original = nullptr);
    size_t size() const { return m_ends.size(); }
    std::string_view hit(size_t index) const;
    std::string_view mirrorName(size_t index) const;
    // The entry's path, the hit without its mirror name.
    std::string_view path(size_t index) const;
    int64_t bytes(size_t index) const { return m_bytes[index]; }
    int64_t totalBytes() const { return m_totalBytes; }
    // The hit's original path, or nullptr when its path kept its name.
    const std::string* original(size_t index) const;

private:
    size_t begin(size_t index) const { return index == 0 ? 0 : size_t(m_ends[index - 1]); }

    LargeArray<char> m_text;
    LargeArray<uint64_t> m_ends;
    LargeArray<int64_t> m_bytes;
    LargeArray<uint32_t> m_mirrorLengths;
    int64_t m_totalBytes = 0;
    std::vector<std::pair<uint64_t, std::string>> m_originals;  // by hit index, ascending
};

// "mp3" becomes "*mp3*": unless the text begins and ends with "*" (and has
// at least two characters), it is wrapped in stars.
std::string WrapSearchPattern(std::string_view text);
// The same for a pattern as typed, characters the code page lacks kept.
QString WrapTypedPattern(const QString& text);

// Whether original names can change which entries a wrapped typed pattern
// finds. They cannot for a plain word of ASCII that only the same ASCII
// letters fold to ("*mp3*"): an original that holds it keeps it in its
// stored path, which then matches too. A search that shows no originals
// (a count, the stored form) then need not read them.
bool OriginalsCanChangeHits(const QString& wrappedTyped);

// The wrapped pattern as the search matches it: upper-cased, so validity is
// judged on that form ("[a-Z]" is the ascending "[A-Z]").
Expected<WildcardPattern> CompileSearchPattern(std::string_view wrappedPattern);

// Inclusive bounds on an entry's size in bytes. An entry whose size field
// is no whole number has no size and passes only when neither bound is set.
struct SizeBounds {
    std::optional<uint64_t> atLeast;
    std::optional<uint64_t> atMost;

    bool any() const { return atLeast || atMost; }
    // The bounds do not cross (an unset bound crosses nothing).
    bool valid() const { return !atLeast || !atMost || *atLeast <= *atMost; }
    bool admits(std::optional<uint64_t> size) const
    {
        if (!any())
            return true;
        return size && (!atLeast || *size >= *atLeast) && (!atMost || *size <= *atMost);
    }
};

// The size field of an entry line as a whole number of bytes, if it is one.
std::optional<uint64_t> EntryLineSize(std::string_view line);

// What the search asks of its caller while it reads: the hooks of every
// reading, and two more.
struct SearchHooks : MirrorReadingHooks {
    // Called after hits were appended, at each header line and at the end,
    // so a view can show them as they come.
    std::function<void()> hitsAdded;
    // Hits are the entries whose path matches and whose size is within
    // these; without bounds no size is read.
    SizeBounds sizes;
    // The catalogue's original names (OriginalNamesOf its records), or null:
    // an entry that has one is a hit when its stored path or its original
    // matches.
    OriginalNameIndex* originals = nullptr;
    // The wrapped pattern as typed, matched against originals case-blind by
    // Unicode case folding; empty: the stored pattern decoded. When it holds
    // characters the code page lacks, which no stored path holds, only
    // originals are matched.
    QString originalPattern;
};

// Reads the catalogue once and appends every entry of an in-scope mirror
// whose path, upper-cased, matches the wrapped pattern, upper-cased. The
// pattern is the already wrapped one. An invalid pattern gives an Error
// before anything is read; so does a catalogue that cannot be read.
// Returns whether the search was cancelled (or stopped because the program
// ended).
Expected<bool> SearchCatalogue(const std::filesystem::path& catalogue, std::string_view wrappedPattern,
                               const SearchHooks& hooks, SearchHits& hits);

// The same search handing each hit, as the mirror name and the entry's
// path, to onHit instead of keeping it: a count or a printout needs no list.
using SearchHitSink = std::function<void(std::string_view mirrorName, std::string_view path)>;
Expected<bool> SearchCatalogue(const std::filesystem::path& catalogue, std::string_view wrappedPattern,
                               const SearchHooks& hooks, const SearchHitSink& onHit);

// The same search handing each hit's size along: nothing when the entry's
// size field is no whole number.
using SizedHitSink =
    std::function<void(std::string_view mirrorName, std::string_view path, std::optional<uint64_t> size)>;
Expected<bool> SearchCatalogueWithSizes(const std::filesystem::path& catalogue,
                                        std::string_view wrappedPattern, const SearchHooks& hooks,
                                        const SizedHitSink& onHit);

// The same search handing each hit's original path along too (UTF-8
// "folder/name", or nullptr when the entry kept its name).
using OriginalHitSink = std::function<void(std::string_view mirrorName, std::string_view path,
                                           std::optional<uint64_t> size, const std::string* original)>;
Expected<bool> SearchCatalogueWithOriginals(const std::filesystem::path& catalogue,
                                            std::string_view wrappedPattern, const SearchHooks& hooks,
                                            const OriginalHitSink& onHit);

// The same with the entry's modification time as the store beside the
// catalogue holds it, kNoTime where it holds none or none was asked for.
using TimedHitSink =
    std::function<void(std::string_view mirrorName, std::string_view path, std::optional<uint64_t> size,
                       const std::string* original, int64_t modified)>;

// The sinks of a search read in two parts at once (see below).
struct TwoPartSinks {
    TimedHitSink first;  // the hits of the first part, in the calling thread
    TimedHitSink second;  // those of the second part, in a thread of its own
    // Hand each hit's modification time along. Only then is the store read
    // (a section's times at its first hit) and are lines counted.
    bool timesWanted = false;
    // Called in the calling thread when the first part has been read, with
    // whether it was read whole, while the second may still be read: the
    // second part's hits follow the first part's from then on, or are
    // dropped. Dropped, the search gives the first part's error, or (when
    // the second part took original names that belong to a section in the
    // first) reads the second part again and hands its hits to first.
    std::function<void(bool whole)> firstPartEnded;
};

// Catalogues smaller than this are read in one part (twoPartFrom below).
constexpr uint64_t kTwoPartMinimumBytes = uint64_t(16) << 20;

// The search of SearchCatalogueWithOriginals on both cores: a large
// catalogue is read in two parts at once, split at a header line near its
// middle, so each part knows its mirrors (and counts the occurrences of
// their entries). Searches whose hooks must run in the calling thread
// (cancel test, event queue, hit notices) are read in one part, handed to
// sinks.first. Sizes are handed on only when sizesWanted or the hooks bound
// them.
Expected<bool> SearchCatalogueInTwoParts(const std::filesystem::path& catalogue,
                                         std::string_view wrappedPattern, const SearchHooks& hooks,
                                         bool sizesWanted, const TwoPartSinks& sinks,
                                         uint64_t twoPartFrom = kTwoPartMinimumBytes);

// A hit split into its mirror (the text before the first ":\") and the tree
// key of its file (the hit with that ":" removed). 'A:B:\x.txt' gives 'A:B'
// and 'A:B\x.txt'. A hit without ":\" gives itself and an empty key.
struct SplitHit {
    std::string mirrorName;
    std::string nodeKey;
};
SplitHit SplitSearchHit(std::string_view hit);

}  // namespace vdx
