// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text/TimeText.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <cstdint>

namespace vdx {
namespace {

constexpr int64_t kSecond = 1000000000;

TEST(IsoUtcText, WritesTheSecondBelowTheTimeInUtc)
{
    const std::pair<int64_t, const char*> cases[] = {
        {0, "1970-01-01T00:00:00Z"},
        {kSecond - 1, "1970-01-01T00:00:00Z"},  // rounded down, not to the nearest
        {-1, "1969-12-31T23:59:59Z"},  // also before 1970
        {int64_t(1797412228) * kSecond + 999999999, "2026-12-16T09:10:28Z"},
        {int64_t(951782400) * kSecond, "2000-02-29T00:00:00Z"},  // a leap day of a century
        {int64_t(4107542399) * kSecond, "2100-02-28T23:59:59Z"},  // a century without one
        {int64_t(2534023007) * kSecond, "2050-04-19T23:16:47Z"},
        {INT64_MAX, "2262-04-11T23:47:16Z"},
        {INT64_MIN, "1677-09-21T00:12:43Z"},
    };
    for (const auto& [nanoseconds, text] : cases)
        EXPECT_EQ(IsoUtcText(nanoseconds), text) << nanoseconds;
}

// The same text as the record's scan times, which Qt writes.
TEST(IsoUtcText, AgreesWithQtsIsoDateEveryFewDaysForFourCenturies)
{
    std::string appended = "at ";
    AppendIsoUtc(0, appended);
    EXPECT_EQ(appended, "at 1970-01-01T00:00:00Z");
    for (int64_t seconds = -int64_t(9000000000); seconds < int64_t(9000000000); seconds += 345678901) {
        const QString qt = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(Qt::ISODate);
        EXPECT_EQ(IsoUtcText(seconds * kSecond), qt.toStdString()) << seconds;
    }
}

}  // namespace
}  // namespace vdx
