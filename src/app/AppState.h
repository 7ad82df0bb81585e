#pragma once

#include "lang/TextTable.h"

#include <filesystem>
#include <string>

namespace vdx {

// The state the windows share for the whole run. The application owns one
// and hands it to every window.
struct AppState {
    // The folder of the program; every file the program names itself is
    // relative to it.
    std::filesystem::path appFolder;
    // The open catalogue; empty when none is open.
    std::filesystem::path currentCatalogue;
    // The main window's caption as the language file set it, code-page bytes.
    std::string baseCaption;
    TextTable texts;
    // Set by the search dialog's cancel button, tested by long readers.
    bool cancelRequested = false;

    bool catalogueOpen() const { return !currentCatalogue.empty(); }
};

} // namespace vdx
