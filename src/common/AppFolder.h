// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <filesystem>
#include <string_view>

namespace vdx {

// The folder the running program reads its data from (language files, list
// templates, help text): ProgramFolderFor the folder of its binary.
std::filesystem::path ProgramFolder();

// The folder of the binary itself when it holds the data, as in a build tree;
// else PREFIX/share/vellumdex when the binary is in PREFIX/bin and that
// folder exists, as in an installation; else the folder of the binary.
std::filesystem::path ProgramFolderFor(const std::filesystem::path& binaryFolder);

// Resolves a name the program forms with "\" and mixed case, such as
// "Language\alllngs.dat", inside folder: each component is matched exactly
// or, failing that, without regard to case. Components that do not exist are
// kept as written.
std::filesystem::path ResolveInFolder(const std::filesystem::path& folder, std::string_view backslashName);

}  // namespace vdx
