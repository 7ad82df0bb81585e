// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "catalogue/MirrorSection.h"
#include "common/Error.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vdx {

class OriginalNameIndex;

// How files of the two mirrors are paired: by their whole path, or by file
// name and size wherever they sit (a backup copied into other folders).
enum class MatchBy : uint8_t { Path, NameAndSize };

enum class DifferenceKind : uint8_t { OnlyInA, OnlyInB, Resized };

// One file without its partner in the other mirror, or, matched by path,
// a path both have with different sizes. Texts are code-page bytes as the
// catalogue has them; a size is empty where that side has no file.
struct MirrorDifference {
    DifferenceKind kind;
    std::string_view path;  // ":\folder\name"; A's path for Resized
    std::string_view sizeA;
    std::string_view sizeB;
};

// "< PATH SIZE", "> PATH SIZE" or "~ PATH SIZE_A SIZE_B", in code-page bytes.
std::string DifferenceLine(const MirrorDifference& difference);

struct DifferenceCounts {
    uint64_t onlyInA = 0;
    uint64_t onlyInB = 0;
    uint64_t resized = 0;
};

// What two mirrors' sections hold differently. The differences come in the
// order of A's section (only in A, resized), then those only in B in the
// order of B's section.
class MirrorComparison {
public:
    size_t size() const { return m_differences.size(); }
    MirrorDifference difference(size_t index) const;
    const DifferenceCounts& counts() const { return m_counts; }

private:
    friend Expected<MirrorComparison> CompareMirrors(const std::filesystem::path& catalogue,
                                                     std::string_view mirrorA, std::string_view mirrorB,
                                                     MatchBy matchBy, const OriginalNameIndex* originals);
    // Indexes into the two sections' lines; kNone on the side without a file.
    static constexpr uint32_t kNone = UINT32_MAX;
    struct Stored {
        uint32_t indexA;
        uint32_t indexB;
        DifferenceKind kind;
    };
    void add(DifferenceKind kind, uint32_t indexA, uint32_t indexB);

    EntryLines m_a;
    EntryLines m_b;
    std::vector<Stored> m_differences;
    DifferenceCounts m_counts;
};

// Reads the sections of mirrors A and B (the first section of each name,
// the one the tree shows) and pairs their files; each file pairs with at
// most one, so duplicates count. Matched by path, a pair whose sizes differ
// is Resized; matched by name and size, every pair is equal. A mirror the
// catalogue lacks gives an Error naming it. Names are code-page bytes. With
// the catalogue's original names, paths and names that lost characters are
// paired by their originals when both mirrors have them: "雪.jpg" and
// "雨.jpg", both "?.jpg", are two files.
Expected<MirrorComparison> CompareMirrors(const std::filesystem::path& catalogue, std::string_view mirrorA,
                                          std::string_view mirrorB, MatchBy matchBy,
                                          const OriginalNameIndex* originals = nullptr);

}  // namespace vdx
