// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/Error.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace vdx {

// Which section definition lines of a language file belong to. It lives for
// the whole run: lines before a file's first header belong to the section
// the previous load ended in.
enum class LanguageSection : int { Controls = 0, Forms = 1, Vars = 2 };

// The windows a language file addresses by form number and control name,
// and the text table. Texts arrive as code-page bytes.
class LanguageTarget {
public:
    enum class Lookup { Found, NoSuchForm, NoSuchControl, NoCaption };

    virtual ~LanguageTarget() = default;
    virtual Lookup setControlCaption(int formNumber, std::string_view control, std::string_view caption) = 0;
    // False when no window has that number.
    virtual bool setFormCaption(int formNumber, std::string_view caption) = 0;
    virtual void setText(int index, std::string_view text) = 0;
};

// Applies one definition line in the given section. An Error is a line the
// program cannot go on with: its message is shown and the program ends. A
// failed window or control lookup is of kind NotFound and has a message of
// its own; any other problem is a malformed line, and the message says what
// is wrong with it.
MaybeError ApplyLanguageLine(std::string_view line, LanguageSection section, LanguageTarget& target);

// "Form6.Label1" = value: the caption of control Label1 on window 6.
MaybeError ApplyControlCaption(std::string_view key, std::string_view value, LanguageTarget& target);

// Reads a language file and applies it line by line. Empty lines and lines
// of blanks are passed over. A missing, unreadable or empty file fails
// before anything is applied, and a read that fails part way fails as well:
// those Errors are of kind Unreadable. A bad line fails with a message naming
// the file, the line number and the problem, or with the lookup's own.
MaybeError ApplyLanguageFile(const std::filesystem::path& file, LanguageSection& section,
                             LanguageTarget& target);

// The two messages of a failed control lookup.
std::string FormNotFoundMessage(long long formNumber);
std::string ControlNotFoundMessage(std::string_view description, int errorNumber);

}  // namespace vdx
