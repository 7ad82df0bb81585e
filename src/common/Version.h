// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace vdx {

// What "--version" prints for a program of the package: its name and the
// version, then the copyright and licence lines.
std::string VersionText(std::string_view program);

}  // namespace vdx
