// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/Error.h"
#include "io/LargeArray.h"
#include "io/LineReader.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vdx {

// What a pass over a catalogue hands out around one mirror's section.
struct SectionParts {
    // Bytes before the header and after the section, terminators included.
    // Without it the reading stops where the section ends.
    std::function<void(std::string_view bytes)> outside;
    std::function<void(std::string_view line)> header;
    std::function<void(std::string_view line)> entry;  // each line of the section
};

// Reads a catalogue a block at a time: its section is the lines after the
// first header line "<" & name & ">" before the end line, up to the end
// line, the next header (first-field test) or the end of the file, as the
// tree takes them. Returns whether the header was there.
Expected<bool> PassSection(LineReader& reader, std::string_view header, const SectionParts& parts);

// Entry lines held in one block, indexed by where each starts, so that a
// mirror of many files costs two allocations that grow, not one per line.
class EntryLines {
public:
    void addLine(std::string_view line);
    // Takes a block of whole lines as it is and indexes its lines.
    void addBlock(std::string_view block);
    void reserve(size_t bytes) { m_text.reserve(bytes); }

    size_t size() const { return m_lines.size(); }
    std::string_view path(size_t index) const
    {
        return std::string_view(m_text.data() + m_lines[index].offset, m_lines[index].pathLength);
    }
    // The text after the path's "/"; empty for a line without one.
    std::string_view fileSize(size_t index) const;

private:
    struct Line {
        uint64_t offset;
        uint32_t pathLength;
        uint32_t length;
    };

    // A mirror of a million entries holds tens of megabytes: kept where
    // growing copies nothing and touches few fresh pages.
    LargeArray<char> m_text;
    LargeArray<Line> m_lines;
};

// The entry lines of the mirror's section (see PassSection) into lines;
// whether the catalogue has that mirror.
Expected<bool> ReadSectionLines(const std::filesystem::path& catalogue, std::string_view mirrorName,
                                EntryLines& lines);

}  // namespace vdx
