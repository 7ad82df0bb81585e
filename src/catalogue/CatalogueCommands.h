// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/Error.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vdx {

// New's name rule: a name that matches "*.bup" (case-sensitive) stays,
// any other gets ".bup" appended ("disks.BUP" becomes "disks.BUP.bup").
std::string WithCatalogueExtension(const std::string& chosenPath);

// Open's reading of a catalogue: line 1 must be the magic line; every line
// that passes the whole-line test up to the end line names a mirror. A file
// that cannot be opened or read, or is empty, is Unreadable; a file of only
// the magic line is an empty catalogue. Reading stops once maxNames names
// are listed: a command that only needs to know that the file is a catalogue
// asks for none, one that needs to know whether it lists any mirror for one.
struct OpenedCatalogue {
    enum class Outcome { Opened, NotACatalogue, Unreadable };
    Outcome outcome = Outcome::Unreadable;
    std::vector<std::string> mirrorNames;  // file order, code-page bytes
    Error error;  // why, for NotACatalogue and Unreadable; names the file
};
OpenedCatalogue ReadMirrorNames(const std::filesystem::path& catalogue, size_t maxNames = SIZE_MAX);

}  // namespace vdx
