// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "lang/LanguageChoice.h"
#include "platform/DriveList.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace vdx {

// Runs vellumdex-cli on its arguments (UTF-8, without the program name).
// Returns the exit code: 0 done, 1 refused (the reason on err), 2 a usage
// error (one line on err), 3 a scan or update that skipped what it could
// not read. Every line on err starts with "vellumdex-cli: ". Messages come
// from the language file named by "--lang NAME" (one that is not there is a
// usage error), else from the remembered language, else from English.
// outIsTerminal: out goes to a person, not to a program (some commands
// print a readable layout then). errIsTerminal: a walk shows its progress
// on err.
int RunCli(std::vector<std::string> args, std::ostream& out, std::ostream& err,
           const std::string& rememberedLanguage = kEnglishLanguage, bool outIsTerminal = false,
           bool errIsTerminal = false);
// The same, with the mounted volumes taken from drives.
int RunCli(std::vector<std::string> args, std::ostream& out, std::ostream& err,
           const std::string& rememberedLanguage, const DriveList& drives, bool outIsTerminal = false,
           bool errIsTerminal = false);

// The exit code of a run that returned code: 128 + the signal when one came
// during a change, whether the change was undone (its message says so) or
// had passed its point of no return and was finished (said here on err).
int ExitCodeAfterSignals(int code, std::ostream& err);

}  // namespace vdx
