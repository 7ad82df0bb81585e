// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Open's reading of a catalogue of any bytes.

#include "FuzzSupport.h"
#include "catalogue/CatalogueCommands.h"
#include "catalogue/CatalogueFormat.h"

using namespace vdx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    const std::filesystem::path file = fuzz::WriteFile(fuzz::ScratchFolder() / "open.bup", content);
    OpenedCatalogue opened = ReadMirrorNames(file);

    // Every name comes from a header line between line 1 and the end line.
    std::vector<std::string_view> lines = fuzz::SplitLines(content);
    switch (opened.outcome) {
    case OpenedCatalogue::Outcome::Opened: {
        VDX_FUZZ_CHECK(!lines.empty() && lines[0] == kMagicLine);
        size_t headers = 0;
        for (size_t i = 1; i < lines.size() && lines[i] != kEndLine; ++i)
            headers += PassesWholeLineTest(lines[i]) ? 1 : 0;
        VDX_FUZZ_CHECK(opened.mirrorNames.size() == headers);
        break;
    }
    case OpenedCatalogue::Outcome::NotACatalogue:
        VDX_FUZZ_CHECK(!lines.empty() && lines[0] != kMagicLine);
        break;
    case OpenedCatalogue::Outcome::Unreadable:
        VDX_FUZZ_CHECK(content.empty());
        break;
    }
    return 0;
}
