// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "lang/LanguageFile.h"

#include "io/LineReader.h"
#include "lang/TextTable.h"
#include "text/CodePage.h"

#include <charconv>
#include <optional>

namespace vdx {

namespace {

// Reads a language file and passes its captions and texts to a LanguageTarget. ApplyLanguageFile
// takes the lines in order: a header changes the caller's section, and other lines that are not
// blank go to ApplyLanguageLine, which splits them at the first "=" and acts by section. The first
// failure ends the load, and what earlier lines set stays set. The kind of an Error decides its
// way up: NotFound passes unchanged, while a malformed line gets the file name and line number
// added.
constexpr int kSubscriptOutOfRange = 9;
constexpr int kControlNotFound = 730;

std::string_view TrimBlanks(std::string_view text)
{
    // Only the view shrinks, nothing is copied. Text made of blanks alone ends up empty.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// A whole decimal number, blanks around allowed. Out-of-range values give
// nullopt with outOfRange set.
std::optional<long long> ReadWholeNumber(std::string_view text, bool* outOfRange = nullptr)
{
    text = TrimBlanks(text);
    // from_chars takes a leading "-" but no "+", so the plus is removed first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    long long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (outOfRange)
        *outOfRange = ec == std::errc::result_out_of_range;
    // The whole text must be used up: " 12 " gives 12, but "12a" stops at the "a" and gives
    // nullopt.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::string Utf8(std::string_view bytes)
{
    // Names in the file are code-page bytes, while messages are built as UTF-8.
    return DecodeCp1252(bytes).toStdString();
}

// The form number is read after the form part's first four characters,
// which are not looked at ("Frm_3" is window 3).
std::optional<long long> FormNumberOf(std::string_view formPart)
{
    // "Form" alone has no number; "Form6" leaves "6" to be read.
    if (formPart.size() <= 4)
        return std::nullopt;
    return ReadWholeNumber(formPart.substr(4));
}

// Messages passed here carry no final full stop, because ApplyLanguageFile puts its prefix before
// them and a "." after.
Error Malformed(std::string message)
{
    return Error{std::move(message)};
}

// The kind NotFound makes ApplyLanguageFile return the message as it is, without file name or line
// number.
Error LookupFailed(std::string message)
{
    return Error{std::move(message), Error::Kind::NotFound};
}

Error Unreadable(std::string message)
{
    return Error{std::move(message), Error::Kind::Unreadable};
}

Error NoWindowPart(std::string_view formPart)
{
    return Malformed("\"" + Utf8(formPart) +
                     "\" names no window: write Form and the window's number, such as Form6");
}

bool IsBlankLine(std::string_view line)
{
    return TrimBlanks(line).empty();
}

}  // namespace

// Serves the control and the form section alike. The number after "=" is the same for all forms;
// the missing form is named on the second line.
std::string FormNotFoundMessage(long long formNumber)
{
    return "Detected error while loading language: Subscript out of range = " +
        std::to_string(kSubscriptOutOfRange) + "\nForm no. " + std::to_string(formNumber) +
        " not found.\nExiting program";
}

std::string ControlNotFoundMessage(std::string_view description, int errorNumber)
{
    return "Detected error while loading language: " + std::string(description) + " = " +
        std::to_string(errorNumber) + "\nExiting program";
}

MaybeError ApplyControlCaption(std::string_view key, std::string_view value, LanguageTarget& target)
{
    size_t firstDot = key.find('.');
    if (firstDot == std::string_view::npos)
        return Malformed("the key \"" + Utf8(key) + "\" has no \".\" between the window and the control");
    std::optional<long long> form = FormNumberOf(key.substr(0, firstDot));
    if (!form)
        return NoWindowPart(key.substr(0, firstDot));
    // Anything from a second "." on is ignored.
    std::string_view control = key.substr(firstDot + 1);
    // Without a second ".", find gives npos and the whole rest is kept. "Form6.Label1.X" gives
    // form 6 and control "Label1".
    control = control.substr(0, control.find('.'));

    // The target takes an int, so a number that does not fit, such as 3000000000, is passed as -1
    // instead of being cut to some other window's number. Messages still show the number as read.
    int formNumber = *form >= INT32_MIN && *form <= INT32_MAX ? int(*form) : -1;
    switch (target.setControlCaption(formNumber, control, value)) {
    case LanguageTarget::Lookup::Found:
        return std::nullopt;
    case LanguageTarget::Lookup::NoSuchForm:
        return LookupFailed(FormNotFoundMessage(*form));
    case LanguageTarget::Lookup::NoSuchControl:
        return LookupFailed(
            ControlNotFoundMessage("Control '" + Utf8(control) + "' not found", kControlNotFound));
    case LanguageTarget::Lookup::NoCaption:
        return Malformed("the control \"" + Utf8(control) + "\" of window " + std::to_string(*form) +
                         " has no caption");
    }
    return std::nullopt;
}

MaybeError ApplyLanguageLine(std::string_view line, LanguageSection section, LanguageTarget& target)
{
    // The first "=" separates: "3=a=b" sets text 3 to "a=b". Blanks after the "=" stay in the
    // value, and an empty value is passed on as well.
    size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return Malformed("the line has no \"=\" between key and value");
    std::string_view key = line.substr(0, equals);
    std::string_view value = line.substr(equals + 1);  // further "=" belong to the value
    if (key.empty())
        return Malformed("the key before \"=\" is empty");

    switch (section) {
    case LanguageSection::Controls:
        return ApplyControlCaption(key, value, target);
    case LanguageSection::Forms: {
        std::optional<long long> form = FormNumberOf(key);
        if (!form)
            return NoWindowPart(key);
        // The range test comes first, so a number too large for int never reaches the target and
        // is reported like an unknown window.
        bool found = *form >= INT32_MIN && *form <= INT32_MAX && target.setFormCaption(int(*form), value);
        if (!found)
            return LookupFailed(FormNotFoundMessage(*form));
        return std::nullopt;
    }
    case LanguageSection::Vars: {
        bool outOfRange = false;
        std::optional<long long> index = ReadWholeNumber(key, &outOfRange);
        // Only a key that is no number is an error. One too large even for long long is ignored,
        // like other numbers outside the table.
        if (!index && !outOfRange)
            return Malformed("\"" + Utf8(key) + "\" is no text number");
        // The index is checked before the cast, so the target gets only 0 to TextTable::kSize - 1.
        if (index && *index >= 0 && *index < TextTable::kSize)
            target.setText(int(*index), value);
        return std::nullopt;  // numbers outside the table are ignored
    }
    }
    return std::nullopt;
}

MaybeError ApplyLanguageFile(const std::filesystem::path& file, LanguageSection& section,
                             LanguageTarget& target)
{
    LineReader reader;
    // Wrapped again so that the kind is Unreadable, whatever kind the reader gave.
    if (MaybeError error = reader.open(file))
        return Unreadable(error->message);
    // An empty file would otherwise pass as a success, since the loop below would not run.
    if (reader.atEnd()) {
        if (reader.error())
            return Unreadable(reader.error()->message);
        return Unreadable("The language file \"" + file.string() + "\" is empty");
    }
    std::string_view line;
    // Headers and blank lines are counted too, so the number matches the line in the file.
    for (long lineNumber = 1; reader.next(line); ++lineNumber) {
        // Headers must match exactly: "[Forms] " with a blank at the end is taken as a definition
        // and fails for want of "=".
        if (line == "[Controls]")
            section = LanguageSection::Controls;
        else if (line == "[Forms]")
            section = LanguageSection::Forms;
        else if (line == "[Vars]")
            section = LanguageSection::Vars;
        else if (IsBlankLine(line))
            continue;
        else if (MaybeError failure = ApplyLanguageLine(line, section, target)) {
            if (failure->kind == Error::Kind::NotFound)
                return failure;
            return Malformed("The language file \"" + file.string() + "\", line " +
                             std::to_string(lineNumber) + ": " + failure->message + ".");
        }
    }
    // The loop also ends when a read fails, so a file cut short that way must be told from one
    // read to its end.
    if (reader.error())
        return Unreadable(reader.error()->message);
    return std::nullopt;
}

}  // namespace vdx
