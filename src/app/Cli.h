#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace vdx {

// Runs vellumdex-cli on its arguments (UTF-8, without the program name).
// Returns the exit code: 0 done, 1 refused (the reason on err), 2 a usage
// error (the usage on err).
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace vdx
