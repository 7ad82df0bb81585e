// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "catalogue/SectionDigest.h"

#include "catalogue/CatalogueFormat.h"
#include "io/LineBlock.h"

#include <xxhash.h>

#include <cstring>
#include <set>

namespace vdx {

namespace {

SectionDigest DigestOf(XXH128_hash_t hash)
{
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, hash);
    SectionDigest digest{};
    std::copy(std::begin(canonical.digest), std::end(canonical.digest), digest.begin());
    return digest;
}

}  // namespace

// Lines are hashed a block of them at a time: a call of XXH3 costs more
// than the bytes of a usual line. The digest is the same however the bytes
// are cut.
struct SectionDigester::State {
    static constexpr size_t kBlockSize = size_t(64) << 10;
    XXH3_state_t* hash = XXH3_createState();
    std::unique_ptr<char[]> block = std::make_unique<char[]>(kBlockSize);
    size_t used = 0;
    ~State() { XXH3_freeState(hash); }
    void flush()
    {
        XXH3_128bits_update(hash, block.get(), used);
        used = 0;
    }
};

SectionDigester::SectionDigester() : m_state(std::make_unique<State>())
{
    XXH3_128bits_reset(m_state->hash);
}

SectionDigester::~SectionDigester() = default;

void SectionDigester::addLine(std::string_view line)
{
    State& state = *m_state;
    if (state.used + line.size() + 2 > State::kBlockSize) {
        state.flush();
        if (line.size() + 2 > State::kBlockSize) {
            XXH3_128bits_update(state.hash, line.data(), line.size());
            XXH3_128bits_update(state.hash, "\r\n", 2);
            return;
        }
    }
    char* at = state.block.get() + state.used;
    std::memcpy(at, line.data(), line.size());
    at[line.size()] = '\r';
    at[line.size() + 1] = '\n';
    state.used += line.size() + 2;
}

SectionDigest SectionDigester::digest() const
{
    m_state->flush();
    return DigestOf(XXH3_128bits_digest(m_state->hash));
}

Expected<std::vector<SectionOnDisk>> DigestSections(LineReader& catalogue)
{
    std::vector<SectionOnDisk> sections;
    std::set<std::string, std::less<>> seen;
    XXH3_state_t* hash = XXH3_createState();
    struct Free {
        XXH3_state_t* state;
        ~Free() { XXH3_freeState(state); }
    } freeHash{hash};
    bool inSection = false;
    bool ended = false;
    const auto finish = [&] {
        if (inSection)
            sections.back().digest = DigestOf(XXH3_128bits_digest(hash));
        inSection = false;
    };
    std::string_view block;
    uint64_t blockOffset = catalogue.position();
    while (catalogue.nextBlock(block)) {
        size_t spanStart = 0;
        for (size_t at = 0; (at = NextLineBeginningWith(block, at, '<')) < block.size();) {
            if (inSection)
                XXH3_128bits_update(hash, block.data() + spanStart, at - spanStart);
            finish();
            const size_t end = LineEndIn(block, at);
            const std::string_view line = block.substr(at, end - at);
            if (line == kEndLine) {
                ended = true;
            } else if (PassesWholeLineTest(line)) {
                SectionOnDisk section;
                section.name = std::string(NameOfHeader(line));
                section.listed = !ended;
                section.first = section.listed && seen.insert(section.name).second;
                section.offset = blockOffset + at;
                sections.push_back(std::move(section));
                inSection = true;
                XXH3_128bits_reset(hash);
            }
            spanStart = at;
            at = NextLineStart(block, end);
        }
        if (inSection)
            XXH3_128bits_update(hash, block.data() + spanStart, block.size() - spanStart);
        blockOffset += block.size();
    }
    if (catalogue.error())
        return *catalogue.error();
    finish();
    return sections;
}

Expected<std::vector<SectionOnDisk>> DigestSections(const std::filesystem::path& catalogue)
{
    LineReader reader;
    if (MaybeError error = reader.open(catalogue))
        return *error;
    return DigestSections(reader);
}

const SectionOnDisk* FirstSectionOf(const std::vector<SectionOnDisk>& sections, std::string_view name)
{
    for (const SectionOnDisk& section : sections)
        if (section.first && section.name == name)
            return &section;
    return nullptr;
}

std::string DigestText(const SectionDigest& digest)
{
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (const uint8_t byte : digest) {
        text.push_back(kHex[byte >> 4]);
        text.push_back(kHex[byte & 15]);
    }
    return text;
}

}  // namespace vdx
