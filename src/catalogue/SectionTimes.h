// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "catalogue/CatalogueStore.h"
#include "catalogue/SectionDigest.h"
#include "common/Error.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vdx {

// The store's modification times of a catalogue's sections, found by where
// a section's header line starts. Entry line i of a section (the i-th line
// after its header) has time i. One section's times are kept at a time, as
// readers go through a catalogue section by section.
class SectionTimes {
public:
    // Nothing when there is no store, or it cannot be read: then no section
    // has times. Costs one look at the file system when there is none.
    static std::optional<SectionTimes> Open(const std::filesystem::path& catalogue);

    // The times of the section whose header starts at headerOffset; empty
    // when the store holds none for it as it is on the disk now.
    const std::vector<int64_t>& of(uint64_t headerOffset);
    // The time of one entry line of that section, kNoTime where unknown.
    int64_t at(uint64_t headerOffset, uint64_t line)
    {
        const std::vector<int64_t>& times = of(headerOffset);
        return line < times.size() ? times[line] : kNoTime;
    }

private:
    SectionTimes(std::filesystem::path catalogue, StoreReader store);

    std::filesystem::path m_catalogue;
    StoreReader m_store;
    std::optional<uint64_t> m_offset;  // of the section whose times are kept
    std::vector<int64_t> m_times;
};

// The names of the listed mirrors whose shown section (the first of its
// name) has modification times in the store; none without a store.
Expected<std::set<std::string>> MirrorsWithTimes(const std::filesystem::path& catalogue);

}  // namespace vdx
