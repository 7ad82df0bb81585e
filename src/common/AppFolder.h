#pragma once

#include <filesystem>
#include <string_view>

namespace vdx {

// The folder of the running program (the folder of the vellumdex binary).
std::filesystem::path ProgramFolder();

// Resolves a name the program forms with "\" and mixed case, such as
// "Language\alllngs.dat", inside folder: each component is matched exactly
// or, failing that, without regard to case. Components that do not exist are
// kept as written.
std::filesystem::path ResolveInFolder(const std::filesystem::path& folder, std::string_view backslashName);

}  // namespace vdx
