// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "search/SearchCatalogue.h"

#include "catalogue/CatalogueFormat.h"
#include "catalogue/SectionTimes.h"
#include "io/LineReader.h"
#include "reports/CatalogueInfo.h"
#include "search/EntryScan.h"
#include "text/CaseFold.h"
#include "text/CodePage.h"
#include "text/UnicodeWildcard.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace vdx {

void SearchHits::clear()
{
    m_text.clear();
    m_ends.clear();
    m_bytes.clear();
    m_mirrorLengths.clear();
    m_totalBytes = 0;
    m_originals.clear();
}

const std::string* SearchHits::original(size_t index) const
{
    const auto at = std::lower_bound(m_originals.begin(), m_originals.end(), index,
                                     [](const auto& known, size_t wanted) { return known.first < wanted; });
    return at != m_originals.end() && at->first == index ? &at->second : nullptr;
}

void SearchHits::append(std::string_view mirrorName, std::string_view path, int64_t bytes,
                        const std::string* original)
{
    if (original)
        m_originals.emplace_back(m_ends.size(), *original);
    m_text.append(mirrorName.data(), mirrorName.size());
    m_text.append(path.data(), path.size());
    m_ends.push_back(m_text.size());
    m_bytes.push_back(bytes);
    m_mirrorLengths.push_back(uint32_t(mirrorName.size()));
    m_totalBytes += bytes;
}

std::string_view SearchHits::hit(size_t index) const
{
    const size_t from = begin(index);
    return std::string_view(m_text.data() + from, size_t(m_ends[index]) - from);
}

std::string_view SearchHits::mirrorName(size_t index) const
{
    return hit(index).substr(0, m_mirrorLengths[index]);
}

std::string_view SearchHits::path(size_t index) const
{
    return hit(index).substr(m_mirrorLengths[index]);
}

std::string WrapSearchPattern(std::string_view text)
{
    if (text.size() >= 2 && text.front() == '*' && text.back() == '*')
        return std::string(text);
    std::string wrapped = "*";
    wrapped.append(text);
    wrapped.push_back('*');
    return wrapped;
}

QString WrapTypedPattern(const QString& text)
{
    if (text.size() >= 2 && text.startsWith(QLatin1Char('*')) && text.endsWith(QLatin1Char('*')))
        return text;
    return QLatin1Char('*') + text + QLatin1Char('*');
}

bool OriginalsCanChangeHits(const QString& wrappedTyped)
{
    QStringView word(wrappedTyped);
    if (word.size() >= 2 && word.startsWith(QLatin1Char('*')) && word.endsWith(QLatin1Char('*')))
        word = word.mid(1, word.size() - 2);
    // Folding and composing turn U+017F, U+212A, U+037E and U+1FEF into "s",
    // "k", ";" and "`"; the shown form of an original changes ":", "\\" and "/".
    static constexpr std::string_view kNotPlain = "*?#[sSkK;`:\\/";
    return word.isEmpty() || std::any_of(word.begin(), word.end(), [](QChar ch) {
               return ch.unicode() >= 0x80 || ch.unicode() < 0x20 ||
                   kNotPlain.find(char(ch.unicode())) != std::string_view::npos;
           });
}

Expected<WildcardPattern> CompileSearchPattern(std::string_view wrappedPattern)
{
    return WildcardPattern::Compile(Upper(wrappedPattern));
}

std::optional<uint64_t> EntryLineSize(std::string_view line)
{
    const std::string_view field = SplitEntry(line).size;
    int64_t bytes = 0;
    if (!ReadEntrySize(field.substr(0, field.find('/')), bytes) || bytes < 0)
        return std::nullopt;
    return uint64_t(bytes);
}

namespace {

// How the originals of a catalogue take part in a search.
struct OriginalMatching {
    std::optional<UnicodeWildcard> pattern;
    bool only = false;  // the pattern holds what no stored path can
    // The pattern's plain run when it is ASCII that only the same ASCII
    // letters fold to: an original whose UTF-8 bytes lack it cannot match,
    // so most are passed over without being decoded and folded. Folding and
    // composing turn just U+017F, U+212A, U+037E and U+1FEF into ASCII ("s",
    // "k", ";", "`"): no run holding those, nor ":", "\\" or "/", which the
    // shown form changes.
    std::optional<CaseBlindFinder> run;
    // The stored pattern's run is that run: an entry whose stored path lacks
    // it can match neither way, so mirrors with originals are read with the
    // stored pattern's finder too, and only paths holding the run are looked
    // up (all entries of a path alike, so their occurrences still count).
    bool storedRunSuffices = false;

    OriginalMatching(const SearchHooks& hooks, std::string_view wrappedPattern)
    {
        if (!hooks.originals || hooks.originals->empty())
            return;
        const QString typed =
            hooks.originalPattern.isEmpty() ? DecodeCp1252(wrappedPattern) : hooks.originalPattern;
        pattern = UnicodeWildcard::Compile(typed);
        only = DecodeCp1252(EncodeCp1252(typed)) != typed;
        const QByteArray ascii = typed.toLatin1();
        if (!pattern || QString::fromLatin1(ascii) != typed)
            return;
        Expected<WildcardPattern> plain =
            WildcardPattern::Compile(Upper({ascii.constData(), size_t(ascii.size())}));
        if (!plain)
            return;
        const std::string literal = plain->literalRun().literal;
        const bool safe = !literal.empty() && std::all_of(literal.begin(), literal.end(), [](char c) {
            return uint8_t(c) < 0x80 && std::string_view("SK;`:\\/").find(c) == std::string_view::npos;
        });
        if (safe) {
            run.emplace(literal);
            storedRunSuffices = EncodeCp1252(typed) == wrappedPattern;
        }
    }

    bool originalMatches(const std::string& original) const
    {
        if (run && run->find(original, 0, original.size()) == CaseBlindFinder::npos)
            return false;
        // The original in the stored path's form, ":\\folder\\name", as patterns are written.
        return pattern->matches(OriginalDisplayPath(&original, {}));
    }
};

// The bytes of the catalogue one reading covers: from a line start to
// another, or to the end.
struct ByteRange {
    uint64_t from = 0;
    uint64_t to = UINT64_MAX;
};

// One of the readings of a search: the whole catalogue, or a part of it
// read while the other part is read in another thread.
struct PartReading {
    ByteRange range;
    int part = 0;  // the first part (or the whole) or the second, for the original names
    bool startsReading = true;  // a new reading of the originals (the first of two parts is not)
    size_t blockSize = LineReader::kDefaultBlockSize;
    const std::atomic<bool>* stop = nullptr;  // looked at each mirror
    EntryPlace* place = nullptr;  // kept up to date for onMatch when given
};

// The one reading behind every form of the search: onMatch(mirrorName,
// path, line, original) for each in-scope entry whose path or original
// matches. A mirror with originals is read line by line, as each entry's
// occurrence counts; the others as before.
template<class OnMatch>
Expected<bool> ReadMatches(const std::filesystem::path& catalogue, std::string_view wrappedPattern,
                           const SearchHooks& hooks, OnMatch&& onMatch, const PartReading& reading = {})
{
    Expected<WildcardPattern> compiled = CompileSearchPattern(wrappedPattern);
    if (!compiled)
        return compiled.error();
    const EntryPattern pattern(std::move(*compiled));
    const OriginalMatching originals(hooks, wrappedPattern);
    LineReader reader(reading.blockSize);
    if (MaybeError error = reader.open(catalogue, reading.range.from))
        return *error;
    reader.setEndAt(reading.range.to);
    if (originals.pattern && reading.startsReading)
        hooks.originals->restartReading();

    bool inScope = false;
    std::string mirrorName;
    UpperCasedPath entry;
    const CaseBlindFinder* finder = pattern.finder();
    MirrorNames* names = nullptr;
    const bool finished = ScanEntries(
        reader, finder,
        [&](std::string_view header) -> std::optional<bool> {
            if (hooks.hitsAdded)
                hooks.hitsAdded();
            if (reading.stop && reading.stop->load(std::memory_order_relaxed))
                return std::nullopt;
            std::optional<bool> decision = EnterMirror(hooks, header, mirrorName, inScope);
            if (!originals.pattern || !decision)
                return decision;
            names = hooks.originals->enter(mirrorName, reading.part);
            finder = names && !originals.storedRunSuffices ? nullptr : pattern.finder();
            return *decision && (names || !originals.only);
        },
        [&](std::string_view line, size_t runAt) {
            entry.reset(FirstField(line));
            if (names && finder && runAt >= entry.path().size())
                return;  // the run is in the size: the path lacks it
            const std::string* original = names ? names->next(entry.path()) : nullptr;
            const bool storedMatches = !originals.only && pattern.matches(entry, runAt);
            if (storedMatches || (original && originals.originalMatches(*original)))
                onMatch(mirrorName, entry.path(), line, original);
        },
        reading.place);
    if (hooks.hitsAdded)
        hooks.hitsAdded();
    if (reader.error())
        return *reader.error();
    return !finished;
}

// Where a second reader can start: the first header line past the middle
// of the catalogue, if one comes before its last quarter, and the mirror
// there is in or out of scope whatever the mirror before it was.
std::optional<uint64_t> SecondPartStart(const std::filesystem::path& catalogue, const SearchHooks& hooks,
                                        uint64_t twoPartFrom)
{
    std::error_code failed;
    const uint64_t size = std::filesystem::file_size(catalogue, failed);
    if (failed || size < twoPartFrom || std::thread::hardware_concurrency() < 2)
        return std::nullopt;
    bool scopeChanges = false;
    const std::optional<uint64_t> header =
        LineStartPastMiddle(catalogue, size, [&](std::string_view block, size_t from) {
            size_t headerEnd = 0;
            const size_t at = NextHeaderLine(block, from, headerEnd);
            if (at < block.size() && hooks.mirrorInScope) {
                const std::string name(NameOfHeader(FirstField(block.substr(at, headerEnd - at))));
                scopeChanges = hooks.mirrorInScope(name, false) != hooks.mirrorInScope(name, true);
            }
            return at;
        });
    return scopeChanges ? std::nullopt : header;
}

}  // namespace

Expected<bool> SearchCatalogueInTwoParts(const std::filesystem::path& catalogue,
                                         std::string_view wrappedPattern, const SearchHooks& hooks,
                                         bool sizesWanted, const TwoPartSinks& sinks, uint64_t twoPartFrom)
{
    const auto readPart = [&](const TimedHitSink& onHit, PartReading reading) {
        // A store of its own for each part, as each part has its own reader
        // and thread.
        std::optional<SectionTimes> times = sinks.timesWanted ? SectionTimes::Open(catalogue) : std::nullopt;
        EntryPlace place;
        if (times)
            reading.place = &place;
        return ReadMatches(
            catalogue, wrappedPattern, hooks,
            [&onHit, &hooks, &times, &place, sizesWanted](std::string_view mirrorName, std::string_view path,
                                                          std::string_view line,
                                                          const std::string* original) {
                const int64_t modified = times ? times->at(place.headerOffset, place.line) : kNoTime;
                if (!sizesWanted && !hooks.sizes.any())
                    return onHit(mirrorName, path, std::nullopt, original, modified);
                const std::optional<uint64_t> size = EntryLineSize(line);
                if (hooks.sizes.admits(size))
                    onHit(mirrorName, path, size, original, modified);
            },
            reading);
    };
    // Hooks that must run in the calling thread keep one reader.
    const bool oneThreadOnly = hooks.cancelRequested || hooks.letEventQueueRun || hooks.hitsAdded;
    const std::optional<uint64_t> split =
        oneThreadOnly ? std::nullopt : SecondPartStart(catalogue, hooks, twoPartFrom);
    if (!split) {
        Expected<bool> searched = readPart(sinks.first, {});
        if (sinks.firstPartEnded)
            sinks.firstPartEnded(bool(searched));
        return searched;
    }
    // Each part counts the occurrences of its own mirrors' entries. The names
    // of a mirror belong to its first section: should the second part take
    // them before the first part meets a section of that name, the second
    // part's hits are dropped and it is read again after the first.
    OriginalNameIndex* const originals =
        hooks.originals && !hooks.originals->empty() ? hooks.originals : nullptr;
    if (originals)
        originals->restartReading();
    std::atomic<bool> stopSecond{false};
    Expected<bool> second = false;
    std::thread secondReader([&] {
        second = readPart(sinks.second,
                          {{*split, UINT64_MAX}, 1, false, LineReader::kSharedCoreBlockSize, &stopSecond});
    });
    Expected<bool> first =
        readPart(sinks.first, {{0, *split}, 0, false, LineReader::kSharedCoreBlockSize, nullptr});
    const bool readAgain = first && originals && originals->secondPartMisread();
    if (readAgain)
        stopSecond = true;
    if (sinks.firstPartEnded)
        sinks.firstPartEnded(bool(first) && !readAgain);
    secondReader.join();
    if (!first)
        return first;
    if (readAgain) {
        originals->forgetSecondPart();
        return readPart(sinks.first,
                        {{*split, UINT64_MAX}, 1, false, LineReader::kDefaultBlockSize, nullptr});
    }
    return second;
}

Expected<bool> SearchCatalogue(const std::filesystem::path& catalogue, std::string_view wrappedPattern,
                               const SearchHooks& hooks, SearchHits& hits)
{
    return ReadMatches(catalogue, wrappedPattern, hooks,
                       [&hits, &hooks](std::string_view mirrorName, std::string_view path,
                                       std::string_view line, const std::string* original) {
                           const std::optional<uint64_t> size = EntryLineSize(line);
                           if (hooks.sizes.admits(size))
                               hits.append(mirrorName, path, int64_t(size.value_or(0)), original);
                       });
}

Expected<bool> SearchCatalogue(const std::filesystem::path& catalogue, std::string_view wrappedPattern,
                               const SearchHooks& hooks, const SearchHitSink& onHit)
{
    // Without bounds the size field is never looked at.
    if (!hooks.sizes.any())
        return ReadMatches(catalogue, wrappedPattern, hooks,
                           [&onHit](std::string_view mirrorName, std::string_view path, std::string_view,
                                    const std::string*) { onHit(mirrorName, path); });
    return ReadMatches(catalogue, wrappedPattern, hooks,
                       [&onHit, &hooks](std::string_view mirrorName, std::string_view path,
                                        std::string_view line, const std::string*) {
                           if (hooks.sizes.admits(EntryLineSize(line)))
                               onHit(mirrorName, path);
                       });
}

Expected<bool> SearchCatalogueWithSizes(const std::filesystem::path& catalogue,
                                        std::string_view wrappedPattern, const SearchHooks& hooks,
                                        const SizedHitSink& onHit)
{
    return ReadMatches(catalogue, wrappedPattern, hooks,
                       [&onHit, &hooks](std::string_view mirrorName, std::string_view path,
                                        std::string_view line, const std::string*) {
                           const std::optional<uint64_t> size = EntryLineSize(line);
                           if (hooks.sizes.admits(size))
                               onHit(mirrorName, path, size);
                       });
}

Expected<bool> SearchCatalogueWithOriginals(const std::filesystem::path& catalogue,
                                            std::string_view wrappedPattern, const SearchHooks& hooks,
                                            const OriginalHitSink& onHit)
{
    return ReadMatches(catalogue, wrappedPattern, hooks,
                       [&onHit, &hooks](std::string_view mirrorName, std::string_view path,
                                        std::string_view line, const std::string* original) {
                           const std::optional<uint64_t> size = EntryLineSize(line);
                           if (hooks.sizes.admits(size))
                               onHit(mirrorName, path, size, original);
                       });
}

SplitHit SplitSearchHit(std::string_view hit)
{
    size_t at = hit.find(":\\");
    if (at == std::string_view::npos)
        return {std::string(hit), std::string()};
    SplitHit split{std::string(hit.substr(0, at)), std::string(hit.substr(0, at))};
    split.nodeKey.append(hit.substr(at + 1));
    return split;
}

}  // namespace vdx
