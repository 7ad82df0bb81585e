// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "cli/Cli.h"

#include <sstream>
#include <string>
#include <vector>

namespace vdx::testing {

// One run of the terminal tool in this process, in English.
struct CliRun {
    int exitCode;
    std::string out;
    std::string err;
};

inline CliRun InvokeCli(const std::vector<std::string>& args, bool outIsTerminal = false)
{
    std::ostringstream out, err;
    const int exitCode = RunCli(args, out, err, kEnglishLanguage, outIsTerminal);
    return {exitCode, out.str(), err.str()};
}

}  // namespace vdx::testing
