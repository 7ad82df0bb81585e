// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "search/Duplicates.h"

#include "catalogue/CatalogueFormat.h"
#include "catalogue/OriginalNames.h"
#include "io/LargeArray.h"
#include "io/LineBlock.h"
#include "io/LineReader.h"
#include "search/EntryScan.h"
#include "text/CaseFold.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <numeric>
#include <tuple>

namespace vdx {

namespace {

// What the first pass keeps of an entry: 32 bytes, so two million entries
// take 64 MB however long their paths are.
struct Candidate {
    uint64_t size;
    uint64_t nameHash;  // of the upper-cased file name
    uint64_t offset;  // of the line in the file
    uint32_t mirror;  // index into the mirror names
    // Takes up the tail: 3 × 8 + 4 = 28 bytes would be padded to 32 anyway where uint64_t is
    // aligned to 8.
    uint32_t unused;
};

// Says that two entries may share a name, not that they do: different names can have the same
// hash. CompareFolded settles it once the paths are read.
bool SameKey(const Candidate& a, const Candidate& b)
{
    return a.size == b.size && a.nameHash == b.nameHash;
}

// FNV-1a over the upper-cased bytes: equal names without regard to case
// hash alike, and nothing is allocated.
uint64_t FoldedHash(std::string_view name)
{
    uint64_t hash = 14695981039346656037ull;
    for (char ch : name) {
        // The cast matters where char is signed, as a byte above 127 would otherwise be a negative
        // index. The table must be the one CompareFolded uses, or names equal there could hash
        // apart and not be found.
        hash ^= kUpperCp1252[static_cast<unsigned char>(ch)];
        hash *= 1099511628211ull;
    }
    return hash;
}

// Case-blind order of two names by the code page's upper-case table.
int CompareFolded(std::string_view a, std::string_view b)
{
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const unsigned char x = kUpperCp1252[static_cast<unsigned char>(a[i])];
        const unsigned char y = kUpperCp1252[static_cast<unsigned char>(b[i])];
        if (x != y)
            return x < y ? -1 : 1;
    }
    // With equal beginnings the shorter name comes first: "report" before "report.txt".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The path and the size of an entry line; false when the size is no number.
bool SplitSizedEntry(std::string_view line, std::string_view& path, uint64_t& size)
{
    const EntryFields fields = SplitEntry(line);
    // Only the part before a "/" is the size: "1200/7" reads as 1200. Without a slash the whole
    // field is taken.
    std::string_view sizeField = fields.size.substr(0, fields.size.find('/'));
    path = fields.path;
    const char* end = sizeField.data() + sizeField.size();
    auto [stop, ec] = std::from_chars(sizeField.data(), end, size);
    // The digits must fill the field: "12x" stops at the x and is refused, as are an empty field
    // and a number too large for 64 bits.
    return !sizeField.empty() && ec == std::errc() && stop == end;
}

// Keeps the runs of equal name hash and size that could be a group: two
// entries or more, and with acrossMirrors more than one mirror.
LargeArray<Candidate> KeepPossibleGroups(LargeArray<Candidate>& all, bool acrossMirrors)
{
    // Brings equal keys next to each other, so one walk finds the runs. The offset makes the order
    // definite within a run.
    std::sort(all.data(), all.data() + all.size(), [](const Candidate& a, const Candidate& b) {
        return std::tie(a.size, a.nameHash, a.offset) < std::tie(b.size, b.nameHash, b.offset);
    });
    LargeArray<Candidate> kept;
    for (size_t begin = 0, end = 0; begin < all.size(); begin = end) {
        bool severalMirrors = false;
        // Comparing with the first entry is enough: mirrors 4, 4, 7 differ at the third, and if
        // none differs from the first, there is one mirror.
        for (end = begin + 1; end < all.size() && SameKey(all[begin], all[end]); ++end)
            severalMirrors = severalMirrors || all[end].mirror != all[begin].mirror;
        if (end - begin >= 2 && (severalMirrors || !acrossMirrors))
            kept.append(all.data() + begin, end - begin);
    }
    return kept;
}

}  // namespace

// A path without a backslash is its own file name, and one ending in a backslash gives an empty
// name. The result is a view into the argument.
std::string_view FileNameOfPath(std::string_view path)
{
    const size_t slash = path.rfind('\\');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Reads the catalogue twice: first keeping size and name hash of each matching entry, then
// fetching paths for those that may have a partner. Memory thus follows the number of entries, not
// the length of their paths. Cancelling is asked about in the first pass and gives a result with
// cancelled set and no groups.
Expected<DuplicateResult> FindDuplicates(const std::filesystem::path& catalogue, const DuplicateQuery& query,
                                         const MirrorReadingHooks& hooks)
{
    DuplicateResult result;
    LineReader reader;
    if (MaybeError error = reader.open(catalogue))
        return *error;

    // First pass: a compact record of every entry in scope and large enough.
    std::vector<std::string> mirrorNames;
    std::map<std::string, uint32_t, std::less<>> mirrorIds;
    uint32_t mirror = 0;
    // False until the first header, so lines before it are passed over. This and mirror live
    // outside the block loop because a section can run on into the next block.
    bool inScope = false;
    std::string mirrorName;
    LargeArray<Candidate> all;
    std::string_view block;
    while (reader.nextBlock(block)) {
        // position() is the end of the block just read: at 5000 with a block of 1000 bytes, the
        // block starts at 4000 and a line at 20 within it has offset 4020.
        const uint64_t blockStart = reader.position() - block.size();
        size_t pos = 0;
        while (pos < block.size()) {
            size_t headerEnd = 0;
            const size_t header = NextHeaderLine(block, pos, headerEnd);
            for (size_t from = pos; inScope && from < header;) {
                const size_t end = LineEndIn(block, from);
                const std::string_view line = block.substr(from, end - from);
                std::string_view path;
                uint64_t size = 0;
                // A line whose size is no number cannot be matched and is left out. The minimum
                // itself is included.
                if (!line.empty() && line != kEndLine && SplitSizedEntry(line, path, size) &&
                    size >= query.minimumSize)
                    all.push_back({size, FoldedHash(FileNameOfPath(path)), blockStart + from, mirror, 0});
                from = NextLineStart(block, end);
            }
            // No further header here: the rest of the block belonged to the current mirror, and so
            // does the start of the next.
            if (header == block.size())
                break;
            if (!EnterMirror(hooks, FirstField(block.substr(header, headerEnd - header)), mirrorName,
                             inScope)) {
                result.cancelled = true;
                return result;
            }
            // A name met again keeps its first number. A new one gets the current length of
            // mirrorNames, the index push_back then fills.
            auto known = mirrorIds.try_emplace(mirrorName, uint32_t(mirrorNames.size())).first;
            if (known->second == mirrorNames.size())
                mirrorNames.push_back(mirrorName);
            mirror = known->second;
            pos = NextLineStart(block, headerEnd);
        }
    }
    // The block loop ends the same way at the end of the file and on a failed read, so the error
    // has to be asked for.
    if (reader.error())
        return *reader.error();

    LargeArray<Candidate> kept = KeepPossibleGroups(all, query.acrossMirrors);
    // Frees the candidates of the whole catalogue before the paths are loaded.
    all = LargeArray<Candidate>();
    if (kept.empty())
        return result;

    // Second pass: the paths of the few entries kept, read in file order.
    std::sort(kept.data(), kept.data() + kept.size(),
              [](const Candidate& a, const Candidate& b) { return a.offset < b.offset; });
    // All paths lie end to end in one buffer, and pathEnds holds where each stops. Lengths 10 and
    // 7 give ends 10 and 17, so the second path is bytes 10 to 16.
    LargeArray<char> pathText;
    LargeArray<uint64_t> pathEnds;
    if (MaybeError error = reader.open(catalogue, kept[0].offset))
        return *error;
    while (pathEnds.size() < kept.size() && reader.nextBlock(block)) {
        const uint64_t blockStart = reader.position() - block.size();
        // The number of paths stored is also the index of the next entry, which carries the place
        // across blocks. It depends on kept being in offset order.
        for (size_t i = pathEnds.size(); i < kept.size() && kept[i].offset < blockStart + block.size(); ++i) {
            const size_t at = size_t(kept[i].offset - blockStart);
            const std::string_view line = block.substr(at, LineEndIn(block, at) - at);
            std::string_view path;
            uint64_t size = 0;
            // The remembered offset must still hold an entry of the same size. If not, the file
            // changed between the passes and the offsets mean nothing.
            if (!SplitSizedEntry(line, path, size) || size != kept[i].size)
                return Error{"The catalogue \"" + catalogue.string() + "\" changed while it was read.",
                             Error::Kind::Unreadable};
            pathText.append(path.data(), path.size());
            pathEnds.push_back(pathText.size());
        }
    }
    if (reader.error())
        return *reader.error();
    // The file ended before the last offset was reached, so it has become shorter.
    if (pathEnds.size() < kept.size())
        return Error{"The catalogue \"" + catalogue.string() + "\" changed while it was read.",
                     Error::Kind::Unreadable};
    // The views point into pathText, which no longer grows from here on.
    const auto pathOf = [&](size_t i) {
        const size_t begin = i == 0 ? 0 : size_t(pathEnds[i - 1]);
        return std::string_view(pathText.data() + begin, size_t(pathEnds[i]) - begin);
    };

    // Groups by the names themselves: equal hashes of different names part.
    std::vector<size_t> order(kept.size());
    // Indexes are sorted instead of kept itself, because pathEnds runs parallel to kept and would
    // no longer fit it.
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (!SameKey(kept[a], kept[b]))
            return std::tie(kept[a].size, kept[a].nameHash) < std::tie(kept[b].size, kept[b].nameHash);
        // Equal names fall back on the index, which is file order, so a group lists its entries as
        // the catalogue does.
        const int names = CompareFolded(FileNameOfPath(pathOf(a)), FileNameOfPath(pathOf(b)));
        return names != 0 ? names < 0 : a < b;
    });
    const auto sameGroup = [&](size_t a, size_t b) {
        return SameKey(kept[a], kept[b]) &&
            CompareFolded(FileNameOfPath(pathOf(a)), FileNameOfPath(pathOf(b))) == 0;
    };
    // A name that lost characters ("?") is told apart by its original's
    // file name, folded; parts keep the entries' order.
    struct Part {
        QString key;
        std::string originalName;
        std::vector<size_t> entries;
    };
    std::vector<Part> parts;
    const auto partsOf = [&](size_t begin, size_t end) {
        parts.clear();
        // The names in a run are equal when folded, so the first one answers for the run.
        const bool lost = FileNameOfPath(pathOf(order[begin])).find('?') != std::string_view::npos;
        for (size_t i = begin; i < end; ++i) {
            Part found;
            if (lost && query.originals) {
                const std::string_view path = pathOf(order[i]);
                const OriginalsByPath& known = query.originals->byPath(mirrorNames[kept[order[i]].mirror]);
                if (known.has(path)) {
                    const QString shown = known.shown(path);
                    const QString name = shown.mid(shown.lastIndexOf(QLatin1Char('\\')) + 1);
                    // Folding puts "Ж.txt" and "ж.txt", both stored as "?.txt", in one part. The
                    // part shows the spelling met first.
                    found.key = name.toCaseFolded();
                    found.originalName = name.toStdString();
                }
            }
            // Entries with no known original have an empty key and form a part of their own, not
            // mixed with those whose original is known.
            auto part = std::find_if(parts.begin(), parts.end(), [&](const Part& p) {
                return p.key == found.key && p.originalName.empty() == found.originalName.empty();
            });
            if (part == parts.end())
                part = parts.insert(parts.end(), std::move(found));
            part->entries.push_back(order[i]);
        }
    };
    for (size_t begin = 0, end = 0; begin < order.size(); begin = end) {
        for (end = begin + 1; end < order.size() && sameGroup(order[begin], order[end]); ++end) {
        }
        partsOf(begin, end);
        for (Part& part : parts) {
            const bool severalMirrors = std::any_of(part.entries.begin(), part.entries.end(), [&](size_t i) {
                return kept[i].mirror != kept[part.entries.front()].mirror;
            });
            // Tested again although KeepPossibleGroups did so: runs have since been split by real
            // and original names. Three entries can part into two and one, and the one is dropped.
            if (part.entries.size() < 2 || (query.acrossMirrors && !severalMirrors))
                continue;
            DuplicateGroup group;
            group.name = FileNameOfPath(pathOf(part.entries.front()));
            group.originalName = std::move(part.originalName);
            group.size = kept[part.entries.front()].size;
            group.entries.reserve(part.entries.size());
            for (const size_t i : part.entries)
                group.entries.push_back({mirrorNames[kept[i].mirror], std::string(pathOf(i))});
            result.groups.push_back(std::move(group));
        }
    }
    std::sort(result.groups.begin(), result.groups.end(),
              [](const DuplicateGroup& a, const DuplicateGroup& b) {
                  // The groups with the largest total come first, then those with larger files,
                  // then by name without regard to case.
                  if (a.total() != b.total())
                      return a.total() > b.total();
                  if (a.size != b.size)
                      return a.size > b.size;
                  return CompareFolded(a.name, b.name) < 0;
              });
    return result;
}

}  // namespace vdx
