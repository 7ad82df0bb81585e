// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <string_view>

namespace vdx {

// Appends a file or folder name as the catalogue records it: the file
// system's UTF-8 turned into Windows-1252 ("?" for characters the code page
// lacks, composed first so a decomposed "å" stays one letter), "\" turned
// into "-" and a control character (CR, LF, tab, any other of
// IsControlCharacter) into "?", so a line keeps the form
// ':\folder\...\name/size'. A byte that is not valid UTF-8 is taken as a
// Windows-1252 character, which keeps names written by older 8-bit systems.
// Returns whether a character was lost on the way ("?" or "-" for one the
// code page lacks, a "\" or a control character) in a name that is valid
// UTF-8: only then does the original name tell more than the recorded one.
bool AppendRecordedName(std::string_view nativeName, std::string& out);

// Whether a path "folder/name" in valid UTF-8 is recorded as stored,
// ":\folder\name", each of its names as AppendRecordedName records it;
// compared as it goes, without making the recorded path.
bool IsRecordedAs(std::string_view path, std::string_view stored);

}  // namespace vdx
