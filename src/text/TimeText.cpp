// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text/TimeText.h"

#include <climits>

namespace vdx {

namespace {

constexpr int64_t kNanosecondsPerSecond = 1000000000;
constexpr int64_t kSecondsPerDay = 86400;

// Rounded towards minus infinity, so times before 1970 fall in their second.
constexpr int64_t FloorDivide(int64_t value, int64_t by)
{
    return value / by - (value % by < 0 ? 1 : 0);
}

// Writes a number below 100 as two digits at to.
void PutTwoDigits(int64_t value, char* to)
{
    to[0] = char('0' + value / 10);
    to[1] = char('0' + value % 10);
}

}  // namespace

void AppendIsoUtc(int64_t nanoseconds, std::string& out)
{
    const int64_t seconds = FloorDivide(nanoseconds, kNanosecondsPerSecond);
    const int64_t days = FloorDivide(seconds, kSecondsPerDay);
    const int64_t ofDay = seconds - days * kSecondsPerDay;
    // Files of a folder mostly share their day: its date is made once.
    thread_local int64_t lastDay = INT64_MIN;
    thread_local char text[] = "0000-00-00T00:00:00Z";
    if (days != lastDay) {
        lastDay = days;
        // The civil date of a day number, in eras of 400 years from
        // 0000-03-01 (Howard Hinnant's days_from_civil, the other way).
        const int64_t shifted = days + 719468;
        const int64_t era = FloorDivide(shifted, 146097);
        const int64_t ofEra = shifted - era * 146097;
        const int64_t yearOfEra = (ofEra - ofEra / 1460 + ofEra / 36524 - ofEra / 146096) / 365;
        const int64_t dayOfYear = ofEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
        const int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
        const int64_t day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
        const int64_t month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
        // Nanoseconds since 1970 reach the years 1677 to 2262: four digits.
        const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
        PutTwoDigits(year / 100, text);
        PutTwoDigits(year % 100, text + 2);
        PutTwoDigits(month, text + 5);
        PutTwoDigits(day, text + 8);
    }
    PutTwoDigits(ofDay / 3600, text + 11);
    PutTwoDigits(ofDay / 60 % 60, text + 14);
    PutTwoDigits(ofDay % 60, text + 17);
    out.append(text, sizeof text - 1);
}

std::string IsoUtcText(int64_t nanoseconds)
{
    std::string text;
    AppendIsoUtc(nanoseconds, text);
    return text;
}

}  // namespace vdx
