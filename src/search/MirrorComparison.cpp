// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "search/MirrorComparison.h"

#include "text/CodePage.h"

#include <functional>
#include <unordered_map>

namespace vdx {

namespace {

// What pairs two files: the path alone, or the file name and the size.
struct MatchKey {
    std::string_view first;
    std::string_view second;
    bool operator==(const MatchKey& other) const { return first == other.first && second == other.second; }
};

struct MatchKeyHash {
    size_t operator()(const MatchKey& key) const
    {
        const std::hash<std::string_view> hash;
        return hash(key.first) * 1000003u ^ hash(key.second);
    }
};

MatchKey KeyOf(const EntryLines& lines, size_t index, MatchBy matchBy)
{
    const std::string_view path = lines.path(index);
    if (matchBy == MatchBy::Path)
        return {path, {}};
    const size_t slash = path.rfind('\\');
    return {slash == std::string_view::npos ? path : path.substr(slash + 1), lines.fileSize(index)};
}

Expected<bool> ReadMirror(const std::filesystem::path& catalogue, std::string_view mirrorName,
                          EntryLines& lines)
{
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
    const Stored& stored = m_differences[index];
    MirrorDifference difference{stored.kind, {}, {}, {}};
    if (stored.indexA != kNone) {
        difference.path = m_a.path(stored.indexA);
        difference.sizeA = m_a.fileSize(stored.indexA);
    }
    if (stored.indexB != kNone) {
        if (stored.indexA == kNone)
            difference.path = m_b.path(stored.indexB);
        difference.sizeB = m_b.fileSize(stored.indexB);
    }
    return difference;
}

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
                                          std::string_view mirrorB, MatchBy matchBy)
{
    MirrorComparison comparison;
    for (auto [name, lines] : {std::pair{mirrorA, &comparison.m_a}, std::pair{mirrorB, &comparison.m_b}})
        if (Expected<bool> read = ReadMirror(catalogue, name, *lines); !read)
            return read.error();
    const EntryLines& a = comparison.m_a;
    const EntryLines& b = comparison.m_b;

    // B's keys in a hash, each with its later namesakes chained behind it,
    // so every file of A finds its partner in one look and takes it.
    constexpr uint32_t kNone = MirrorComparison::kNone;
    std::unordered_map<MatchKey, uint32_t, MatchKeyHash> firstOf;
    firstOf.reserve(b.size());
    std::vector<uint32_t> nextOf(b.size(), kNone);
    for (size_t i = b.size(); i-- > 0;) {
        auto [at, added] = firstOf.try_emplace(KeyOf(b, i, matchBy), uint32_t(i));
        if (!added) {
            nextOf[i] = at->second;
            at->second = uint32_t(i);
        }
    }
    std::vector<bool> matched(b.size(), false);
    for (size_t i = 0; i < a.size(); ++i) {
        const auto at = firstOf.find(KeyOf(a, i, matchBy));
        if (at == firstOf.end() || at->second == kNone) {
            comparison.add(DifferenceKind::OnlyInA, uint32_t(i), kNone);
            continue;
        }
        const uint32_t j = at->second;
        at->second = nextOf[j];
        matched[j] = true;
        if (a.fileSize(i) != b.fileSize(j))
            comparison.add(DifferenceKind::Resized, uint32_t(i), j);
    }
    for (size_t j = 0; j < b.size(); ++j)
        if (!matched[j])
            comparison.add(DifferenceKind::OnlyInB, kNone, uint32_t(j));
    return comparison;
}

}  // namespace vdx
