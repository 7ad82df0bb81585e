// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text/ByteSize.h"

#include <gtest/gtest.h>

namespace vdx {
namespace {

// Checks ParseByteSize against a table of accepted and rejected spellings, where a rejected text
// must give an empty optional.
TEST(ParseByteSize, TakesSizesAsPeopleTypeThem)
{
    const std::optional<uint64_t> none;
    // Units step by 1024, whatever their case and with or without B or iB. 1.5T is 1.5 * 2^40,
    // written as 3 * 2^39 to stay whole; 8191P is the last whole P below 2^63.
    struct Case {
        const char* text;
        std::optional<uint64_t> bytes;
    } cases[] = {
        {"0", 0},
        {"123", 123},
        {"123B", 123},
        {"1K", 1024},
        {"1k", 1024},
        {"1KiB", 1024},
        {"1kb", 1024},
        {"700M", 700ull << 20},
        {"4G", 4ull << 30},
        {"1.5T", 3ull << 39},
        {"1P", 1ull << 50},
        {".5K", 512},
        {"8191P", 8191ull << 50},
        {"8192P", none},  // 2^63
        {"", none},
        {".", none},
        {"K", none},
        {"-1", none},
        {" 1", none},
        {"1 K", none},
        {"1.2.3", none},
        {"1KB2", none},
        {"1X", none},
        {"1e3", none},
        {"99999999999999999999999999", none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseByteSize(c.text), c.bytes) << c.text;
}

}  // namespace
}  // namespace vdx
