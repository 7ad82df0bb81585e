// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>

namespace vdx {

// For fault tests: a function called before every write, flush, cut and
// rename of a file the program changes, with what is about to happen
// ("write", "sync", "truncate", "rename"). A test counts the calls and stops
// the process at one of them. Empty in the programs.
using WriteHook = std::function<void(const char* step)>;
void SetWriteHook(WriteHook hook);

// Called by the file layer at each such step.
void BeforeFileStep(const char* step);

}  // namespace vdx
