// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/Error.h"
#include "lang/TextIds.h"

#include <filesystem>
#include <optional>
#include <string>

namespace vdx {

// The earlier generations, told apart by the first line: "/qt2/" is the
// second, anything but the magic line the first.
enum class LegacyGeneration { First, Second };

// Writes target as a current catalogue: the magic line, then every source
// line by the first rule that fits: the end line as it is; a header ("<*>")
// as it is (second generation) or without the eight characters before its
// ">" (first generation; a header shorter than ten characters has none to
// spare and stays); "/qt2/" dropped; any other line with "/0" appended.
// The target is written beside itself, flushed to the disk and moved into
// place only when complete; a failure leaves it untouched.
MaybeError ConvertLegacyCatalogue(const std::filesystem::path& source, const std::filesystem::path& target,
                                  LegacyGeneration generation);

struct ConversionCheck {
    std::optional<TextId> refusalText;  // the text that refuses the conversion
    LegacyGeneration generation = LegacyGeneration::First;
};

// The converter's checks in their order: an empty source name
// (kTextConvertNamesWrong); the source's first line read, the current format
// refused (kTextAlreadyCurrent); both names, upper-cased, must match "*.BUP"
// (kTextNotBupNames); an empty target name or two names of the same file
// (kTextConvertNamesWrong) - the same device and inode when both exist, else
// the same normalised path. A source that cannot be read or is empty gives
// an Error.
Expected<ConversionCheck> CheckConversion(const std::string& sourceName, const std::string& targetName);

}  // namespace vdx
