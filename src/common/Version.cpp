// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Version.h"

namespace vdx {

// Puts the caller's program name before text fixed at compile time: VELLUMDEX_VERSION has to be a
// string literal, since it is joined to its neighbours.
std::string VersionText(std::string_view program)
{
    std::string text(program);
    text += " " VELLUMDEX_VERSION "\n"
            "Copyright (C) 2026 The Vellumdex developers\n"
            "License GPL-3.0-or-later: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
            "This is free software: you are free to change and redistribute it.\n"
            "There is NO WARRANTY, to the extent permitted by law.\n";
    return text;
}

}  // namespace vdx
