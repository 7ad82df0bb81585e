// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The converter's checks and conversion of a source of any bytes: the
// target must be what the conversion rule gives line by line, and no
// partial file may stay behind.

#include "FuzzSupport.h"
#include "convert/LegacyConverter.h"

using namespace vdx;

namespace {

std::string ReferenceResult(std::string_view content, LegacyGeneration generation)
{
    std::string result = "/vdx11/\r\n";
    for (std::string_view line : fuzz::SplitLines(content)) {
        std::string converted(line);
        if (line == "/qt2/")
            continue;
        if (line == "</end of file/>") {
        } else if (line.size() >= 2 && line.front() == '<' && line.back() == '>') {
            if (generation == LegacyGeneration::First && line.size() >= 10)
                converted = std::string(line.substr(0, line.size() - 9)) + ">";
        } else {
            converted += "/0";
        }
        result.append(converted).append("\r\n");
    }
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    const std::filesystem::path folder = fuzz::EmptyFolder("convert");
    const std::filesystem::path source = fuzz::WriteFile(folder / "old.bup", content);
    const std::filesystem::path target = folder / "new.bup";

    Expected<ConversionCheck> check = CheckConversion(source.string(), target.string());
    if (!check) {
        VDX_FUZZ_CHECK(content.empty());
        return 0;
    }
    if (check->refusalText) {
        VDX_FUZZ_CHECK(*check->refusalText == kTextAlreadyCurrent);
        return 0;
    }
    MaybeError error = ConvertLegacyCatalogue(source, target, check->generation);
    VDX_FUZZ_CHECK(!error);
    VDX_FUZZ_CHECK(fuzz::ReadFile(target) == ReferenceResult(content, check->generation));
    VDX_FUZZ_CHECK(fuzz::NamesIn(folder).size() == 2);
    return 0;
}
