// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text/NumberText.h"

#include <gtest/gtest.h>

namespace vdx {
namespace {

// Checks how numbers turn into text and which texts count as numbers, using tables whose rows pair
// an input with the exact result expected. Rounding is compared as text, by passing the rounded
// value through FormatDouble, so a row states what a reader would see. No state passes between the
// tests, and a failing row is reported with its input while the remaining rows still run.
TEST(FormatGeneral, WritesTheGeneralForm)
{
    // The digits field counts significant digits, not decimals: 123456789 at 7 digits rounds to
    // 1234568 and is filled with zeros to 123456800. The rows made from a float use 7 because
    // widening to double exposes the float's error; 45296.39f is really 45296.390625, which 15
    // digits would show.
    struct Case {
        double value;
        int digits;
        char separator;
        const char* text;
    } cases[] = {
        {0, 15, '.', "0"},
        {3, 15, '.', "3"},
        {-3, 15, '.', "-3"},
        {0.5, 15, '.', "0.5"},
        {2.0, 15, '.', "2"},
        {3.42, 15, '.', "3.42"},
        {0.12, 15, '.', "0.12"},
        {0.00001, 15, '.', "0.00001"},  // never an exponent
        {1234567.0, 15, '.', "1234567"},
        {4194304.0, 15, '.', "4194304"},
        {0.1 + 0.2, 15, '.', "0.3"},  // 15 significant digits hide the binary noise
        {45296.39, 15, ',', "45296,39"},  // locale decimal comma
        {double(45296.39f), 7, '.', "45296.39"},
        {double(86399.99f), 7, '.', "86399.99"},
        {double(1.5f), 7, '.', "1.5"},
        {123456789.0, 7, '.', "123456800"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatGeneral(c.value, c.digits, c.separator), c.text) << c.value;
}

TEST(RoundHalfEven, RoundsHalvesToTheEvenDigit)
{
    // 0.125 and 0.375 are exact in binary, so they are true ties at two decimals: the first goes
    // down to 0.12 and the second up to 0.38. 3500000.0 / 1024 / 1000 is 3.41796875, no tie, and
    // simply rounds to 3.42.
    struct Case {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {0.125, 2, "0.12"},
        {0.375, 2, "0.38"},
        {3500000.0 / 1024 / 1000, 2, "3.42"},
        {128000.0 / 1024 / 1000, 2, "0.12"},
        {512000.0 / 1024 / 1000, 2, "0.5"},
        {2048000.0 / 1024 / 1000, 2, "2"},
        {2.5, 0, "2"},
        {3.5, 0, "4"},
        {0.0123456, 5, "0.01235"},
        {0.000004, 5, "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDouble(RoundHalfEven(c.value, c.decimals), '.'), c.text) << c.value;
}

TEST(ElapsedSecondsText, RoundsToFiveDecimals)
{
    // Trailing zeros are not padded out to five decimals, so a whole 2 stays "2".
    EXPECT_EQ(ElapsedSecondsText(0.0123456789, '.'), "0.01235");
    EXPECT_EQ(ElapsedSecondsText(2, '.'), "2");
    EXPECT_EQ(ElapsedSecondsText(0.5, ','), "0,5");
}

TEST(IsNumericText, AcceptsWhatTheLocaleReadsAsANumber)
{
    // The decimal separator comes first and the grouping character second; swapping them would
    // reverse what "1,5" and "1.5" mean.
    const NumberLocale point{'.', ','};
    const NumberLocale comma{',', '.'};
    // Grouping is loose about group size but not about place: "1.5" passes in the comma locale
    // with the dot as a grouping character, while ",5" and "1.5,3" fail because grouping may
    // neither lead nor follow the decimals. D marks an exponent just as E does, and "&O8" fails
    // because 8 is not an octal digit.
    struct Case {
        const char* text;
        const NumberLocale& locale;
        bool numeric;
    } cases[] = {
        {"2002", point, true},   {"-3", point, true},      {"+3", point, true},      {" 12 ", point, true},
        {"\t7", point, true},    {"1.5", point, true},     {".5", point, true},      {"5.", point, true},
        {"1,234", point, true},  {"1,234.5", point, true}, {"1e5", point, true},     {"1E-5", point, true},
        {"2D3", point, true},    {"1.5e+10", point, true}, {"&H1F", point, true},    {"&hff", point, true},
        {"&O17", point, true},   {"1,5", comma, true},     {"1.234,5", comma, true}, {"", point, false},
        {"   ", point, false},   {"abc", point, false},    {"12a", point, false},    {"1.2.3", point, false},
        {"1e", point, false},    {"e5", point, false},     {"-", point, false},      {".", point, false},
        {"&H", point, false},    {"&O8", point, false},    {"&HG", point, false},    {"&X1", point, false},
        {",5", point, false},    {"1.5", comma, true},     {"noname", point, false}, {"1 2", point, false},
        {"1.5,3", point, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsNumericText(c.text, c.locale), c.numeric) << "'" << c.text << "'";
}

}  // namespace
}  // namespace vdx
