// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <string_view>

namespace vdx {

// The separators of the user's locale, as code-page bytes.
struct NumberLocale {
    char decimalSeparator = '.';
    char groupSeparator = ',';

    static NumberLocale System();
};

// General number-to-text form: at most `significantDigits` significant
// digits, never an exponent, no grouping, no trailing zeros, no separator
// for a whole value.
std::string FormatGeneral(double value, int significantDigits, char decimalSeparator);
inline std::string FormatSingle(float value, char decimalSeparator)
{
    return FormatGeneral(double(value), 7, decimalSeparator);
}
inline std::string FormatDouble(double value, char decimalSeparator)
{
    return FormatGeneral(value, 15, decimalSeparator);
}

// Rounds to `decimals` places, halves to the even digit (0.125 -> 0.12).
double RoundHalfEven(double value, int decimals);

// The wizard's number test: blanks around, optional sign, digits with the
// locale's group separators and at most one decimal separator, an optional
// exponent (E or D, then a whole number), or "&H" hex / "&O" octal digits.
bool IsNumericText(std::string_view text, const NumberLocale& locale);

// Seconds since local midnight, single precision with its fraction.
float SecondsSinceMidnight();

// Elapsed seconds for the status line: rounded to 5 decimals, general form.
std::string ElapsedSecondsText(double seconds, char decimalSeparator);

}  // namespace vdx
