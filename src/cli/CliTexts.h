// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "lang/TextTable.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vdx {

// The command-line tool's messages: the texts of the named language file
// in the program folder, else of English, else the given stand-ins. Only
// "[Vars]" lines matter here; captions are passed over.
TextTable LoadCliTexts(const std::filesystem::path& programFolder, const std::string& language,
                       const TextTable& standIns);

// Whether the program folder has the language file of that name.
bool HasLanguageFile(const std::filesystem::path& programFolder, const std::string& language);

// The names of the language files in the program folder, sorted.
std::vector<std::string> AvailableLanguages(const std::filesystem::path& programFolder);

}  // namespace vdx
