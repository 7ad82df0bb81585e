// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A search with any pattern and any scope and cancel decisions over a
// catalogue of any bytes; every hit must split into a mirror and a key.

#include "FuzzSupport.h"
#include "search/SearchCatalogue.h"

using namespace vdx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzInput input(data, size);
    const std::string pattern = WrapSearchPattern(input.part());
    const uint8_t scopeBits = input.byte();
    const uint8_t cancelAt = input.byte();
    const std::filesystem::path file = fuzz::WriteFile(fuzz::ScratchFolder() / "search.bup", input.rest());

    int headers = 0;
    SearchHooks hooks;
    hooks.cancelRequested = [&] { return cancelAt != 0 && headers >= cancelAt; };
    hooks.letEventQueueRun = [&] {
        ++headers;
        return true;
    };
    hooks.mirrorInScope = [&](std::string_view, bool previous) {
        return (scopeBits >> (headers % 8)) & 1 ? !previous : previous || headers == 1;
    };
    SearchHits hits;
    Expected<bool> searched = SearchCatalogue(file, pattern, hooks, hits);
    if (!searched)
        VDX_FUZZ_CHECK(hits.size() == 0);
    for (size_t i = 0; i < hits.size(); ++i) {
        SplitHit split = SplitSearchHit(hits.hit(i));
        VDX_FUZZ_CHECK(split.mirrorName.size() <= hits.hit(i).size());
    }
    return 0;
}
