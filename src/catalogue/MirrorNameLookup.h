// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/Error.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace vdx {

// A mirror name as the user typed it (UTF-8), held up against the mirror
// the catalogue lists under its stored form. A name the code page holds
// always finds its mirror. One it cannot hold ("Книги", stored "?????")
// finds it only where the store kept that name in full for every listed
// section of the stored name: "Архив" is stored as "?????" too, and a
// command must never act on it for "Книги". Otherwise the Error says which
// name the catalogue holds, and that the stored form typed as it is means
// that mirror.
MaybeError CheckTypedMirrorName(const std::filesystem::path& catalogue, std::string_view typed);

// The name to keep in full beside a section: the typed name where the code
// page loses characters of it, else empty.
std::string FullNameToKeep(std::string_view typed);

}  // namespace vdx
