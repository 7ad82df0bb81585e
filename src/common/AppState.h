// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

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

    // Readers (a search, a list export) that let the event queue run while
    // they hold the catalogue open. Commands that replace or rewrite the
    // catalogue wait until there are none, so no reader sees a half-written
    // file.
    int catalogueReaders = 0;

    // Set when the program ends; long readers stop after the event queue ran.
    bool programEnded = false;

    bool catalogueOpen() const { return !currentCatalogue.empty(); }
    bool catalogueBeingRead() const { return catalogueReaders > 0; }
};

// Counts a reader for as long as it lives.
class CatalogueReading {
public:
    explicit CatalogueReading(AppState& state) : m_state(state) { ++m_state.catalogueReaders; }
    ~CatalogueReading() { --m_state.catalogueReaders; }
    CatalogueReading(const CatalogueReading&) = delete;
    CatalogueReading& operator=(const CatalogueReading&) = delete;

private:
    AppState& m_state;
};

}  // namespace vdx
