// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "catalogue/MirrorSection.h"

#include "catalogue/CatalogueFormat.h"
#include "io/LineBlock.h"

namespace vdx {

// A small state machine whose place outlives the block, so a section may span many blocks. For
// each block, from marks how far its bytes have been handed out, and each stage takes up where the
// one before stopped.
Expected<bool> PassSection(LineReader& reader, std::string_view header, const SectionParts& parts)
{
    enum class Place { Before, Inside, After };
    Place place = Place::Before;
    bool found = false;
    std::string_view block;
    while (reader.nextBlock(block)) {
        size_t from = 0;  // the first byte not yet handed out
        if (place == Place::Before) {
            // Only a line that begins with "<" can be the header or the end line.
            for (size_t at = 0; (at = NextLineBeginningWith(block, at, '<')) < block.size();) {
                const size_t end = LineEndIn(block, at);
                const std::string_view line = block.substr(at, end - at);
                if (line == kEndLine) {
                    place = Place::After;  // not listed, so not there
                    break;
                }
                if (line == header) {
                    if (parts.outside)
                        parts.outside(block.substr(0, at));
                    if (parts.header)
                        parts.header(line);
                    from = NextLineStart(block, end);
                    place = Place::Inside;
                    found = true;
                    break;
                }
                at = NextLineStart(block, end);
            }
            // With no header here the block goes out whole, even if the end line was met in it.
            // The continue below then keeps the After stage from handing out the same bytes again.
            if (!found && parts.outside)
                parts.outside(block);
            if (!found)
                continue;
        }
        if (place == Place::Inside) {
            while (from < block.size()) {
                const size_t end = LineEndIn(block, from);
                const std::string_view line = block.substr(from, end - from);
                // from stays at the start of the closing line, so that line goes to outside with
                // the rest and not to entry.
                if (line == kEndLine || PassesWholeLineTest(FirstField(line))) {
                    place = Place::After;
                    break;
                }
                if (parts.entry)
                    parts.entry(line);
                from = NextLineStart(block, end);
            }
        }
        if (place == Place::After) {
            if (!parts.outside)
                break;
            parts.outside(block.substr(from));
        }
    }
    // A failed read also ends the loop, so it must be told apart from the end of the file before
    // found is trusted.
    if (reader.error())
        return *reader.error();
    return found;
}

void EntryLines::addLine(std::string_view line)
{
    // PassSection hands out blank lines too; they get no index.
    if (line.empty())
        return;
    m_lines.push_back(Line{m_text.size(), uint32_t(FirstField(line).size()), uint32_t(line.size())});
    m_text.append(line.data(), line.size());
}

void EntryLines::addBlock(std::string_view block)
{
    // Offsets in the block become offsets in m_text by adding its old size: with 9 bytes held, a
    // line at 10 is indexed at 19. Terminators stay in the text but outside every line's length.
    const size_t base = m_text.size();
    m_text.append(block.data(), block.size());
    for (size_t from = 0; from < block.size();) {
        const size_t end = LineEndIn(block, from);
        const std::string_view line = block.substr(from, end - from);
        if (!line.empty())
            m_lines.push_back(Line{base + from, uint32_t(FirstField(line).size()), uint32_t(line.size())});
        from = NextLineStart(block, end);
    }
}

std::string_view EntryLines::fileSize(size_t index) const
{
    const Line& line = m_lines[index];
    // "a.txt/120" has length 9 and pathLength 5, so the size is the 3 characters from offset + 6.
    // Without a "/" the two lengths are equal, and the subtraction below would wrap round.
    if (line.length == line.pathLength)
        return {};
    return std::string_view(m_text.data() + line.offset + line.pathLength + 1,
                            line.length - line.pathLength - 1);
}

Expected<bool> ReadSectionLines(const std::filesystem::path& catalogue, std::string_view mirrorName,
                                EntryLines& lines)
{
    LineReader reader;
    if (MaybeError error = reader.open(catalogue))
        return *error;
    // outside is left unset, so reading stops after the section. Entries are added to what lines
    // already holds, and those read before an error stay there.
    SectionParts parts;
    parts.entry = [&lines](std::string_view line) { lines.addLine(line); };
    return PassSection(reader, HeaderOf(mirrorName), parts);
}

}  // namespace vdx
