// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text/TimeText.h"

namespace vdx {

namespace {

constexpr int64_t kNanosecondsPerSecond = 1000000000;
constexpr int64_t kSecondsPerDay = 86400;

// Rounded towards minus infinity, so times before 1970 fall in their second.
constexpr int64_t FloorDivide(int64_t value, int64_t by)
{
    return value / by - (value % by < 0 ? 1 : 0);
}

void AppendDigits(int64_t value, int width, std::string& out)
{
    char digits[8];
    for (int at = width - 1; at >= 0; --at, value /= 10)
        digits[at] = char('0' + value % 10);
    out.append(digits, size_t(width));
}

}  // namespace

void AppendIsoUtc(int64_t nanoseconds, std::string& out)
{
    const int64_t seconds = FloorDivide(nanoseconds, kNanosecondsPerSecond);
    const int64_t days = FloorDivide(seconds, kSecondsPerDay);
    const int64_t ofDay = seconds - days * kSecondsPerDay;
    // The civil date of a day number, in eras of 400 years from 0000-03-01
    // (Howard Hinnant's days_from_civil, the other way).
    const int64_t shifted = days + 719468;
    const int64_t era = FloorDivide(shifted, 146097);
    const int64_t ofEra = shifted - era * 146097;
    const int64_t yearOfEra = (ofEra - ofEra / 1460 + ofEra / 36524 - ofEra / 146096) / 365;
    const int64_t dayOfYear = ofEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    const int64_t day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
    const int64_t month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
    const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    // Nanoseconds since 1970 reach the years 1677 to 2262: four digits.
    AppendDigits(year, 4, out);
    out.push_back('-');
    AppendDigits(month, 2, out);
    out.push_back('-');
    AppendDigits(day, 2, out);
    out.push_back('T');
    AppendDigits(ofDay / 3600, 2, out);
    out.push_back(':');
    AppendDigits(ofDay / 60 % 60, 2, out);
    out.push_back(':');
    AppendDigits(ofDay % 60, 2, out);
    out.push_back('Z');
}

std::string IsoUtcText(int64_t nanoseconds)
{
    std::string text;
    AppendIsoUtc(nanoseconds, text);
    return text;
}

}  // namespace vdx
