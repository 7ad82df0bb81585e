// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "catalogue/SectionTimes.h"

#include "io/LineBlock.h"
#include "io/LineReader.h"

#include <xxhash.h>

#include <algorithm>
#include <memory>

namespace vdx {

Expected<SectionDigest> DigestSectionAt(const std::filesystem::path& catalogue, uint64_t headerOffset)
{
    LineReader reader;
    if (MaybeError error = reader.open(catalogue, headerOffset))
        return *error;
    const std::unique_ptr<XXH3_state_t, decltype(&XXH3_freeState)> hash(XXH3_createState(), XXH3_freeState);
    XXH3_128bits_reset(hash.get());
    // Up to the next line that begins with "<", the header's own excepted.
    bool atHeader = true;
    std::string_view block;
    while (reader.nextBlock(block)) {
        const size_t from = atHeader ? NextLineStart(block, LineEndIn(block, 0)) : 0;
        atHeader = false;
        const size_t end = NextLineBeginningWith(block, from, '<');
        XXH3_128bits_update(hash.get(), block.data(), end);
        if (end < block.size())
            break;
    }
    if (reader.error())
        return *reader.error();
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(hash.get()));
    SectionDigest digest{};
    std::copy(std::begin(canonical.digest), std::end(canonical.digest), digest.begin());
    return digest;
}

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
