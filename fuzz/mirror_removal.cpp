// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Removing a mirror named by the input from a catalogue of any bytes: the
// result must be what the removal rule gives line by line, and no backup
// copy may stay behind.

#include "FuzzSupport.h"
#include "catalogue/CatalogueFormat.h"
#include "catalogue/MirrorRemoval.h"

using namespace vdx;

namespace {

std::string ReferenceResult(std::string_view content, std::string_view name)
{
    std::string result;
    bool keep = false;
    for (std::string_view line : fuzz::SplitLines(content)) {
        bool write = false;
        if (line == "<" + std::string(name) + ">") {
            keep = false;
        } else if (line.size() >= 2 && line.front() == '<' && line.back() == '>') {
            write = true;
            keep = true;
        } else {
            write = line == "/vdx11/" || keep;
        }
        if (write)
            result.append(line).append("\r\n");
    }
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzInput input(data, size);
    const std::string name = input.part();
    const std::string_view content = input.rest();
    const std::filesystem::path folder = fuzz::EmptyFolder("removal");
    const std::filesystem::path backups = fuzz::EmptyFolder("removal-backups");
    const std::filesystem::path catalogue = fuzz::WriteFile(folder / "disks.bup", content);

    ChangeSettings settings;
    settings.workFolder = backups;
    MaybeError error = RemoveMirror(catalogue, name, settings);
    VDX_FUZZ_CHECK(!error);
    VDX_FUZZ_CHECK(fuzz::ReadFile(catalogue) == ReferenceResult(content, name));
    VDX_FUZZ_CHECK(fuzz::NamesIn(backups).empty());
    VDX_FUZZ_CHECK(fuzz::NamesIn(folder).size() == 1);
    return 0;
}
