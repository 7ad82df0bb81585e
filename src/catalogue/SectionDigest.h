// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/Error.h"
#include "io/LineReader.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vdx {

// What binds a fact of the store to the catalogue: the XXH3-128 digest of
// one section's bytes as written, from the start of its header line to the
// start of the next line that begins with "<" (the next header, the end
// line) or the end of the file, terminators included. A changed line, a
// line more or less, a moved boundary: another digest, so a fact kept for
// the old section is never shown for the new one.
using SectionDigest = std::array<uint8_t, 16>;

// The digest of a section while it is written, line by line, each line
// followed by the CR LF the line writer puts after it.
class SectionDigester {
public:
    SectionDigester();
    ~SectionDigester();
    SectionDigester(const SectionDigester&) = delete;
    SectionDigester& operator=(const SectionDigester&) = delete;

    void addLine(std::string_view line);
    SectionDigest digest() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// One section of a catalogue as it is on disk.
struct SectionOnDisk {
    std::string name;  // code-page bytes, as the header holds them
    SectionDigest digest{};
    bool listed = false;  // before the end line: the mirror list shows it
    bool first = false;  // the first listed section of its name: the one the tree shows
    uint64_t offset = 0;  // of its header line
};

// The sections of a catalogue in their order, read from its first byte.
Expected<std::vector<SectionOnDisk>> DigestSections(LineReader& catalogue);
Expected<std::vector<SectionOnDisk>> DigestSections(const std::filesystem::path& catalogue);

// The digest of the section whose header line starts at headerOffset, as
// DigestSections gives it, reading only that section: a reader that meets
// sections as it goes need not digest the whole catalogue first.
Expected<SectionDigest> DigestSectionAt(const std::filesystem::path& catalogue, uint64_t headerOffset);

// The first listed section of a name, or nullptr.
const SectionOnDisk* FirstSectionOf(const std::vector<SectionOnDisk>& sections, std::string_view name);

// "3f2a...": for messages and tests.
std::string DigestText(const SectionDigest& digest);

}  // namespace vdx
