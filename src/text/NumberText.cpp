// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text/NumberText.h"

#include "text/CodePage.h"

#include <QLocale>
#include <QTime>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vdx {

NumberLocale NumberLocale::System()
{
    QLocale locale = QLocale::system();
    NumberLocale result;
    std::string decimal = EncodeCp1252(locale.decimalPoint());
    std::string group = EncodeCp1252(locale.groupSeparator());
    // Each separator is a single char, so one that encodes to several bytes or none leaves the
    // default. Beside a decimal "," the default group "," would clash, hence the ".".
    if (decimal.size() == 1)
        result.decimalSeparator = decimal[0];
    if (group.size() == 1)
        result.groupSeparator = group[0];
    else if (result.decimalSeparator == ',')
        result.groupSeparator = '.';
    return result;
}

std::string FormatGeneral(double value, int significantDigits, char decimalSeparator)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? "NaN" : (value > 0 ? "Inf" : "-Inf");
    if (value == 0)
        return "0";
    char scientific[64];
    std::snprintf(scientific, sizeof scientific, "%.*e", significantDigits - 1, std::fabs(value));
    // scientific is "d.ddddde+XX": collect the digits and the exponent.
    std::string digits;
    const char* p = scientific;
    for (; *p && *p != 'e'; ++p)
        if (std::isdigit(static_cast<unsigned char>(*p)))
            digits.push_back(*p);
    // Read from the rounded text, so a carry is counted: 9.9999999 at 7 digits is "1.000000e+01".
    int exponent = std::atoi(p + 1);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string text = value < 0 ? "-" : "";
    if (exponent >= 0) {
        size_t integerDigits = size_t(exponent) + 1;
        // 1500000 leaves "15" with exponent 6: seven whole digits, so five zeros are appended.
        if (digits.size() <= integerDigits) {
            text += digits;
            text.append(integerDigits - digits.size(), '0');
        } else {
            text.append(digits, 0, integerDigits);
            text.push_back(decimalSeparator);
            text.append(digits, integerDigits, std::string::npos);
        }
    } else {
        text += '0';
        text.push_back(decimalSeparator);
        text.append(size_t(-exponent - 1), '0');
        text += digits;
    }
    return text;
}

double RoundHalfEven(double value, int decimals)
{
    // 0.375 at 2 decimals scales to 37.5, goes to the even 38 and gives 0.38. nearbyint() follows
    // the current rounding mode, so the result relies on that being the default.
    double scale = std::pow(10.0, decimals);
    return std::nearbyint(value * scale) / scale;  // default rounding: to even
}

namespace {

bool IsBlank(char ch)
{
    return ch == ' ' || ch == '\t';
}

// The value 99 lies above both letters and bases in use, so it rejects a character that is no
// digit. Empty text fails, which keeps a bare "&H" from counting as a number.
bool AllDigitsOf(std::string_view text, int base)
{
    if (text.empty())
        return false;
    for (char ch : text) {
        int value = std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0'
            : std::isxdigit(static_cast<unsigned char>(ch))      ? std::toupper(ch) - 'A' + 10
                                                                 : 99;
        if (value >= base)
            return false;
    }
    return true;
}

}  // namespace

bool IsNumericText(std::string_view text, const NumberLocale& locale)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    if (text.empty())
        return false;

    // This form takes no sign: in "-&H1F" the digit loop below stops at the "&" without having
    // seen a digit.
    if (text.front() == '&' && text.size() >= 2) {
        char form = char(std::toupper(static_cast<unsigned char>(text[1])));
        if (form == 'H')
            return AllDigitsOf(text.substr(2), 16);
        if (form == 'O')
            return AllDigitsOf(text.substr(2), 8);
        return false;
    }

    size_t i = 0;
    if (text[i] == '+' || text[i] == '-')
        ++i;
    bool anyDigit = false;
    bool seenDecimal = false;
    // Stops at the first character that cannot belong to the mantissa. With "." and "," as
    // separators, "1,234.5E+3" stops at the "E" and leaves "3" for the last check, while "1.2.3"
    // stops at the second ".", which is no exponent mark, and fails.
    for (; i < text.size(); ++i) {
        char ch = text[i];
        if (std::isdigit(static_cast<unsigned char>(ch))) {
            anyDigit = true;
        } else if (ch == locale.decimalSeparator && !seenDecimal) {
            seenDecimal = true;
        } else if (ch == locale.groupSeparator && anyDigit && !seenDecimal) {
            // group separators may stand between the digits of the whole part
        } else {
            break;
        }
    }
    if (!anyDigit)
        return false;
    if (i == text.size())
        return true;
    char exponentMark = char(std::toupper(static_cast<unsigned char>(text[i])));
    if (exponentMark != 'E' && exponentMark != 'D')
        return false;
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    // An empty rest fails, so neither "1E" nor "1E+" is a number.
    return AllDigitsOf(text.substr(i), 10);
}

// Falls back to 0 at midnight, so a difference taken across it is negative. Late in the day a
// float of this size moves in steps of about 8 ms.
float SecondsSinceMidnight()
{
    return float(QTime::currentTime().msecsSinceStartOfDay()) / 1000.0f;
}

// 2.3456789 becomes 2.34568, and the 15 digits of FormatDouble() do not show the binary remainder
// of the rounded value. 0.000004 rounds to 0 and gives "0".
std::string ElapsedSecondsText(double seconds, char decimalSeparator)
{
    return FormatDouble(RoundHalfEven(seconds, 5), decimalSeparator);
}

}  // namespace vdx
