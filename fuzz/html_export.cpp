// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A list export with both templates, the filters and the catalogue all
// taken from the input, sorted or not. A failed export leaves no file.

#include "FuzzSupport.h"
#include "reports/HtmlListExport.h"

using namespace vdx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzInput input(data, size);
    const std::string frame = input.part();
    const std::string row = input.part();
    HtmlListRequest request;
    const int filterCount = 1 + input.byte() % 3;
    for (int i = 0; i < filterCount; ++i)
        request.filters.push_back(input.part());
    request.sorted = input.flag();
    const uint8_t scopeBits = input.byte();
    request.templates = HtmlListTemplates::FromText(frame, row);

    const std::filesystem::path folder = fuzz::EmptyFolder("export");
    request.catalogue = fuzz::WriteFile(folder / "list.bup", input.rest());
    request.target = folder / "list.htm";

    int headers = 0;
    MirrorReadingHooks hooks;
    hooks.letEventQueueRun = [&] {
        ++headers;
        return true;
    };
    hooks.mirrorInScope = [&](std::string_view, bool) { return (scopeBits >> (headers % 8)) & 1; };
    MaybeError error = ExportHtmlList(request, hooks);

    std::vector<std::string> names = fuzz::NamesIn(folder);
    VDX_FUZZ_CHECK(names.size() == (error ? 1u : 2u));
    if (!error)
        VDX_FUZZ_CHECK(fuzz::ReadFile(request.target)
                           .compare(0, request.templates.head.size(), request.templates.head) == 0);
    return 0;
}
