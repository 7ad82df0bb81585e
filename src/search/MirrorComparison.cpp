// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "search/MirrorComparison.h"

#include "catalogue/OriginalNames.h"
#include "text/CodePage.h"

#include <functional>
#include <optional>
#include <unordered_map>

namespace vdx {

namespace {

// What pairs two files: the path alone, or the file name and the size.
// What pairs two files: the path alone, or the file name and the size; an
// original (UTF-8) never pairs with a stored text (code-page bytes).
struct MatchKey {
    // Both views borrow their text from the entry lines or from an originals string, so those must
    // outlive every key and any map holding keys.
    std::string_view first;
    std::string_view second;
    bool original = false;
    bool operator==(const MatchKey& other) const
    {
        return first == other.first && second == other.second && original == other.original;
    }
};

// Takes in the same three fields that equality compares, so equal keys hash alike, as the
// unordered map requires.
struct MatchKeyHash {
    size_t operator()(const MatchKey& key) const
    {
        const std::hash<std::string_view> hash;
        // Multiplying only the first hash makes the two fields count differently, so swapping
        // their texts normally gives another value.
        return (hash(key.first) * 1000003u ^ hash(key.second)) + (key.original ? 1 : 0);
    }
};

// original is the entry's original path ("folder/name"), or null.
MatchKey KeyOf(const EntryLines& lines, size_t index, MatchBy matchBy, const std::string* original)
{
    const std::string_view path = lines.path(index);
    // The second field stays empty here, so files with the same path but different sizes still
    // meet and can be reported as resized.
    if (matchBy == MatchBy::Path)
        return original ? MatchKey{*original, {}, true} : MatchKey{path, {}};
    const size_t slash = path.rfind('\\');
    // ":\docs\a.txt" gives "a.txt"; a path without a backslash is taken whole.
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // Only a name that lost characters goes by its original.
    if (original && name.find('?') != std::string_view::npos) {
        // Originals are split at "/" where stored paths use "\". The view is made before substr
        // because a substr of the string itself would be a temporary, leaving the key pointing at
        // freed text.
        const size_t originalSlash = original->rfind('/');
        return {
            std::string_view(*original).substr(originalSlash == std::string::npos ? 0 : originalSlash + 1),
            lines.fileSize(index), true};
    }
    return {name, lines.fileSize(index)};
}

// The originals of a section's entries in order, empty where there is none.
std::vector<std::string> OriginalsOf(const EntryLines& lines, const OriginalNames* names)
{
    std::vector<std::string> originals;
    if (!names)
        return originals;
    // The reader is asked for every entry in section order, since it counts the occurrences of a
    // path; skipping one could hand a later duplicate the wrong original.
    MirrorNames reader(*names);
    originals.resize(lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        if (const std::string* original = reader.next(lines.path(i)))
            originals[i] = *original;
    return originals;
}

Expected<bool> ReadMirror(const std::filesystem::path& catalogue, std::string_view mirrorName,
                          EntryLines& lines)
{
    // Two outcomes are told apart: a failed read passes its own error on, while a successful read
    // that found no section becomes the NotFound error below.
    Expected<bool> found = ReadSectionLines(catalogue, mirrorName, lines);
    if (!found)
        return found.error();
    if (!*found) {
        std::string name;
        AppendCp1252AsUtf8(mirrorName, name);
        return Error{"Cannot compare the mirror \"" + name + "\" of \"" + catalogue.string() +
                         "\": the catalogue has no mirror of that name",
                     Error::Kind::NotFound};
    }
    return true;
}

}  // namespace

std::string DifferenceLine(const MirrorDifference& difference)
{
    std::string line;
    switch (difference.kind) {
    case DifferenceKind::OnlyInA:
        line.append("< ").append(difference.path).append(" ").append(difference.sizeA);
        break;
    case DifferenceKind::OnlyInB:
        line.append("> ").append(difference.path).append(" ").append(difference.sizeB);
        break;
    case DifferenceKind::Resized:
        line.append("~ ")
            .append(difference.path)
            .append(" ")
            .append(difference.sizeA)
            .append(" ")
            .append(difference.sizeB);
        break;
    }
    return line;
}

MirrorDifference MirrorComparison::difference(size_t index) const
{
    // The result holds only views of text that comes from m_a and m_b, so it must not be used
    // after the comparison is gone.
    const Stored& stored = m_differences[index];
    MirrorDifference difference{stored.kind, {}, {}, {}};
    if (stored.indexA != kNone) {
        difference.path = m_a.path(stored.indexA);
        difference.sizeA = m_a.fileSize(stored.indexA);
    }
    if (stored.indexB != kNone) {
        // A's path wins when both sides have a file; B's is taken only for a file A lacks.
        if (stored.indexA == kNone)
            difference.path = m_b.path(stored.indexB);
        difference.sizeB = m_b.fileSize(stored.indexB);
    }
    return difference;
}

// The only place that fills the list, so the three counts always add up to size().
void MirrorComparison::add(DifferenceKind kind, uint32_t indexA, uint32_t indexB)
{
    m_differences.push_back(Stored{indexA, indexB, kind});
    switch (kind) {
    case DifferenceKind::OnlyInA:
        ++m_counts.onlyInA;
        break;
    case DifferenceKind::OnlyInB:
        ++m_counts.onlyInB;
        break;
    case DifferenceKind::Resized:
        ++m_counts.resized;
        break;
    }
}

Expected<MirrorComparison> CompareMirrors(const std::filesystem::path& catalogue, std::string_view mirrorA,
                                          std::string_view mirrorB, MatchBy matchBy,
                                          const OriginalNameIndex* originals)
{
    MirrorComparison comparison;
    // The lines are read straight into the comparison's own members, A before B, so when both
    // mirrors would fail the error concerns A.
    for (auto [name, lines] : {std::pair{mirrorA, &comparison.m_a}, std::pair{mirrorB, &comparison.m_b}})
        if (Expected<bool> read = ReadMirror(catalogue, name, *lines); !read)
            return read.error();
    const EntryLines& a = comparison.m_a;
    const EntryLines& b = comparison.m_b;
    const auto namesOf = [originals](std::string_view mirror) {
        return originals ? originals->namesOf(std::string(mirror)) : nullptr;
    };
    // Only when both mirrors know their originals: a mirror scanned before
    // they were kept still pairs by the stored forms.
    const bool byOriginals = namesOf(mirrorA) && namesOf(mirrorB);
    // Originals are used on both sides or on neither. With one side only, a file keyed by its
    // original could never equal its stored key on the other side and would be listed as missing
    // from both.
    const std::vector<std::string> originalsA = OriginalsOf(a, byOriginals ? namesOf(mirrorA) : nullptr);
    const std::vector<std::string> originalsB = OriginalsOf(b, byOriginals ? namesOf(mirrorB) : nullptr);
    // An empty vector means originals are not in use and an empty string that this entry has none;
    // both fall back to the stored path.
    const auto originalOf = [](const std::vector<std::string>& originals, size_t i) {
        return originals.empty() || originals[i].empty() ? nullptr : &originals[i];
    };
    const auto keyOfA = [&](size_t i) { return KeyOf(a, i, matchBy, originalOf(originalsA, i)); };
    const auto keyOfB = [&](size_t j) { return KeyOf(b, j, matchBy, originalOf(originalsB, j)); };

    // B's keys in a hash, each with its later namesakes chained behind it,
    // so every file of A finds its partner in one look and takes it.
    constexpr uint32_t kNone = MirrorComparison::kNone;
    std::unordered_map<MatchKey, uint32_t, MatchKeyHash> firstOf;
    firstOf.reserve(b.size());
    std::vector<uint32_t> nextOf(b.size(), kNone);
    // Walking backwards puts the lowest index at the head of each chain. For one key at B's
    // indexes 2, 5 and 7, firstOf ends at 2, nextOf[2] is 5, nextOf[5] is 7 and nextOf[7] is
    // kNone, so partners are handed out in B's order.
    for (size_t i = b.size(); i-- > 0;) {
        auto [at, added] = firstOf.try_emplace(keyOfB(i), uint32_t(i));
        if (!added) {
            nextOf[i] = at->second;
            at->second = uint32_t(i);
        }
    }
    std::vector<bool> matched(b.size(), false);
    for (size_t i = 0; i < a.size(); ++i) {
        const auto at = firstOf.find(keyOfA(i));
        // A key can be present with its chain used up: three equal files in A against two in B
        // leave A's third without a partner.
        if (at == firstOf.end() || at->second == kNone) {
            comparison.add(DifferenceKind::OnlyInA, uint32_t(i), kNone);
            continue;
        }
        const uint32_t j = at->second;
        // Moves the head to the next namesake, so no file of B is taken twice.
        at->second = nextOf[j];
        matched[j] = true;
        // Can only be true when matching by path, as the other mode has the size in the key. Pairs
        // of equal size are not recorded at all.
        if (a.fileSize(i) != b.fileSize(j))
            comparison.add(DifferenceKind::Resized, uint32_t(i), j);
    }
    // Runs after all of A is paired, because only then is it settled which files of B stay
    // unclaimed.
    for (size_t j = 0; j < b.size(); ++j)
        if (!matched[j])
            comparison.add(DifferenceKind::OnlyInB, kNone, uint32_t(j));
    return comparison;
}

}  // namespace vdx
