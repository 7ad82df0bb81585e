// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The statistics of a catalogue of any bytes.

#include "FuzzSupport.h"
#include "reports/CatalogueInfo.h"

using namespace vdx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    const std::filesystem::path file = fuzz::WriteFile(fuzz::ScratchFolder() / "info.bup", content);
    CatalogueInfoTexts texts = {"27 ", "28", "29", "30", "31", "32 ", "33 ", "34 "};
    size_t reports = 0;
    Expected<CatalogueInfo> info =
        GatherCatalogueInfo(file, "info.bup", texts, '.', [&](std::string_view) { ++reports; });
    // Gathering must succeed whatever the bytes are, empty input included.
    VDX_FUZZ_CHECK(info.ok());
    // A line may be counted as a mirror or as a file but not as both, so the two counts together
    // can't exceed the lines.
    VDX_FUZZ_CHECK(size_t(info->mirrorCount + info->fileCount) <= fuzz::SplitLines(content).size());
    // Even a catalogue without mirrors must report once.
    VDX_FUZZ_CHECK(reports >= size_t(info->mirrorCount) + 1);
    return 0;
}
