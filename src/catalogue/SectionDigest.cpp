// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "catalogue/SectionDigest.h"

#include "catalogue/CatalogueFormat.h"
#include "io/LineBlock.h"

#include <xxhash.h>
#if defined(__x86_64__)
// Debian's library hashes with the widest vector unit the processor has
// through these names; the digests are the same.
#include <xxh_x86dispatch.h>
#endif

#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <thread>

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

namespace {

// The sections of one run of a catalogue's lines, each listed unless an
// end line came before it in the run.
struct DigestedRun {
    std::vector<SectionOnDisk> sections;
    bool ended = false;  // the run holds the end line
};

Expected<DigestedRun> DigestRun(LineReader& catalogue)
{
    DigestedRun run;
    std::vector<SectionOnDisk>& sections = run.sections;
    const std::unique_ptr<XXH3_state_t, decltype(&XXH3_freeState)> state(XXH3_createState(), XXH3_freeState);
    XXH3_state_t* const hash = state.get();
    bool inSection = false;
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
                run.ended = true;
            } else if (PassesWholeLineTest(line)) {
                SectionOnDisk section;
                section.name = std::string(NameOfHeader(line));
                section.listed = !run.ended;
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
    return run;
}

// The first listed section of each name is the one shown.
std::vector<SectionOnDisk> MarkFirstSections(std::vector<SectionOnDisk> sections)
{
    std::set<std::string, std::less<>> seen;
    for (SectionOnDisk& section : sections)
        section.first = section.listed && seen.insert(section.name).second;
    return sections;
}

// Where a second reader can take over: the first line past the middle that
// begins with "<", which ends the section before it, if one comes before
// the last quarter. A smaller catalogue is read in one go.
std::optional<uint64_t> SecondRunStart(const std::filesystem::path& catalogue)
{
    constexpr uint64_t kSmallest = uint64_t(16) << 20;
    std::error_code failed;
    const uint64_t size = std::filesystem::file_size(catalogue, failed);
    if (failed || size < kSmallest || std::thread::hardware_concurrency() < 2)
        return std::nullopt;
    return LineStartPastMiddle(catalogue, size, [](std::string_view block, size_t from) {
        return NextLineBeginningWith(block, from, '<');
    });
}

}  // namespace

Expected<std::vector<SectionOnDisk>> DigestSections(LineReader& catalogue)
{
    Expected<DigestedRun> run = DigestRun(catalogue);
    if (!run)
        return run.error();
    return MarkFirstSections(std::move(run->sections));
}

Expected<std::vector<SectionOnDisk>> DigestSections(const std::filesystem::path& catalogue)
{
    // A large catalogue is read by two threads, one half each: every reader
    // of facts digests it first.
    const std::optional<uint64_t> split = SecondRunStart(catalogue);
    Expected<DigestedRun> second = DigestedRun();
    std::thread secondReader;
    if (split)
        secondReader = std::thread([&] {
            LineReader reader;
            MaybeError error = reader.open(catalogue, *split);
            second = error ? Expected<DigestedRun>(*error) : DigestRun(reader);
        });
    Expected<DigestedRun> first = [&]() -> Expected<DigestedRun> {
        LineReader reader;
        if (MaybeError error = reader.open(catalogue))
            return *error;
        if (split)
            reader.setEndAt(*split);
        return DigestRun(reader);
    }();
    if (secondReader.joinable())
        secondReader.join();
    if (!first)
        return first.error();
    if (!second)
        return second.error();
    std::vector<SectionOnDisk> sections = std::move(first->sections);
    for (SectionOnDisk& section : second->sections) {
        section.listed = section.listed && !first->ended;
        sections.push_back(std::move(section));
    }
    return MarkFirstSections(std::move(sections));
}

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
    return DigestOf(XXH3_128bits_digest(hash.get()));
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
