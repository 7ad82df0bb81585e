// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "catalogue/SectionTimes.h"

#include "io/LineBlock.h"
#include "io/LineReader.h"

#include <algorithm>
#include <memory>

namespace vdx {

SectionTimes::SectionTimes(std::filesystem::path catalogue, StoreReader store)
    : m_catalogue(std::move(catalogue)), m_store(std::move(store))
{
}

std::optional<SectionTimes> SectionTimes::Open(const std::filesystem::path& catalogue)
{
    Expected<std::optional<StoreReader>> store = StoreReader::Open(catalogue);
    // No section's digest is worth reading when the store holds no times.
    if (!store || !*store || !(*store)->holdsTimes())
        return std::nullopt;
    return SectionTimes(catalogue, std::move(**store));
}

const std::vector<int64_t>& SectionTimes::of(uint64_t headerOffset)
{
    if (m_offset == headerOffset)
        return m_times;
    m_offset = headerOffset;
    m_times.clear();
    // A section that cannot be digested or a store that cannot be read
    // has no times to show: the catalogue's own lines stand without them.
    if (Expected<SectionDigest> digest = DigestSectionAt(m_catalogue, headerOffset))
        if (Expected<std::vector<int64_t>> times = m_store.timesOf(*digest))
            m_times = std::move(*times);
    return m_times;
}

Expected<std::set<std::string>> MirrorsWithTimes(const std::filesystem::path& catalogue)
{
    Expected<std::optional<StoreReader>> store = StoreReader::Open(catalogue);
    if (!store)
        return store.error();
    std::set<std::string> names;
    if (!*store)
        return names;
    Expected<std::vector<SectionOnDisk>> sections = DigestSections(catalogue);
    if (!sections)
        return sections.error();
    for (const SectionOnDisk& section : *sections) {
        if (!section.first)
            continue;
        Expected<std::optional<SectionFacts>> facts = (*store)->factsOf(section.digest, NamesRead::None);
        if (!facts)
            return facts.error();
        if (*facts && (*facts)->hasTimes)
            names.insert(section.name);
    }
    return names;
}

}  // namespace vdx
