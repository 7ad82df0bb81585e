#pragma once

#include <filesystem>

namespace vdx {

class ProcessStarter;

// Starts the desktop's viewer for text files ("xdg-open") on the help text
// in the program folder, without waiting. The full path goes over as one
// argument, never through a shell. False when nothing could be started;
// a missing help file is the viewer's business.
bool OpenHelpText(ProcessStarter& processes, const std::filesystem::path& programFolder);

}  // namespace vdx
