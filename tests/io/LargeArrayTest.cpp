// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "io/LargeArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vdx {
namespace {

// A value no other index gives and never zero, so a lost, moved or stale
// element shows.
uint64_t ValueAt(size_t index)
{
    return (uint64_t(index) + 1) * 0x9E3779B97F4A7C15ull;
}

// The index of the first element that is not ValueAt(index), or the size.
size_t FirstWrong(const LargeArray<uint64_t>& array)
{
    for (size_t i = 0; i < array.size(); ++i)
        if (array[i] != ValueAt(i))
            return i;
    return array.size();
}

constexpr size_t kMiB = size_t(1) << 20;
constexpr size_t kPerMiB = kMiB / sizeof(uint64_t);

// Arrays of more than 1 MiB leave the heap for a mapping of their own,
// which later growth moves or extends; the elements go along each time.
TEST(LargeArray, KeepsItsElementsWhileGrowingPastSeveralMebibytes)
{
    LargeArray<uint64_t> array;
    size_t step = 1;
    while (array.size() < 9 * kPerMiB) {
        for (size_t i = 0; i < step; ++i)
            array.push_back(ValueAt(array.size()));
        ASSERT_EQ(FirstWrong(array), array.size()) << "after growing to " << array.size() << " elements";
        step = std::max<size_t>(step * 3 / 2, 1000);
    }
    // Many elements at once, crossing the next 2 MiB.
    const size_t before = array.size();
    std::vector<uint64_t> chunk(kPerMiB * 5 / 2);
    for (size_t i = 0; i < chunk.size(); ++i)
        chunk[i] = ValueAt(before + i);
    array.append(chunk.data(), chunk.size());
    ASSERT_EQ(array.size(), before + chunk.size());
    EXPECT_EQ(FirstWrong(array), array.size());
    EXPECT_EQ(array.back(), ValueAt(array.size() - 1));
}

// One that jumps from the heap straight to a large mapping.
TEST(LargeArray, AppendsPastTheHeapInOneStep)
{
    LargeArray<uint64_t> array;
    for (size_t i = 0; i < 1000; ++i)
        array.push_back(ValueAt(i));
    std::vector<uint64_t> chunk(3 * kPerMiB);
    for (size_t i = 0; i < chunk.size(); ++i)
        chunk[i] = ValueAt(1000 + i);
    array.append(chunk.data(), chunk.size());
    ASSERT_EQ(array.size(), 1000 + chunk.size());
    EXPECT_EQ(FirstWrong(array), array.size());
}

TEST(LargeArray, CopiesAndMovesAMappedArray)
{
    LargeArray<uint64_t> original;
    for (size_t i = 0; i < 4 * kPerMiB; ++i)
        original.push_back(ValueAt(i));

    LargeArray<uint64_t> copy(original);
    original[0] = 0;
    copy[copy.size() - 1] = 0;
    EXPECT_EQ(original.back(), ValueAt(original.size() - 1));
    EXPECT_EQ(copy[0], ValueAt(0));
    copy[copy.size() - 1] = ValueAt(copy.size() - 1);
    original[0] = ValueAt(0);

    LargeArray<uint64_t> moved(std::move(original));
    EXPECT_TRUE(original.empty());
    ASSERT_EQ(moved.size(), 4 * kPerMiB);
    EXPECT_EQ(FirstWrong(moved), moved.size());

    LargeArray<uint64_t> small;
    small.push_back(7);
    small = std::move(moved);
    ASSERT_EQ(small.size(), 4 * kPerMiB);
    EXPECT_EQ(FirstWrong(small), small.size());

    // Assigned over a mapped array, a smaller one is copied whole.
    LargeArray<uint64_t> few;
    for (size_t i = 0; i < 10; ++i)
        few.push_back(ValueAt(i));
    copy = few;
    ASSERT_EQ(copy.size(), 10u);
    EXPECT_EQ(FirstWrong(copy), 10u);
    // And it grows again from there.
    for (size_t i = 10; i < 3 * kPerMiB; ++i)
        copy.push_back(ValueAt(i));
    EXPECT_EQ(FirstWrong(copy), copy.size());
}

// Elements a resize adds are zero, both where earlier elements stood before
// a clear and beyond anything ever written.
TEST(LargeArray, ClearedAndResizedItHoldsZerosOnly)
{
    LargeArray<uint64_t> array;
    for (size_t i = 0; i < 3 * kPerMiB; ++i)
        array.push_back(ValueAt(i));
    array.clear();
    EXPECT_TRUE(array.empty());

    array.push_back(ValueAt(0));
    array.resizeZeroed(6 * kPerMiB);
    ASSERT_EQ(array.size(), 6 * kPerMiB);
    EXPECT_EQ(array[0], ValueAt(0));
    size_t nonZero = 0;
    for (size_t i = 1; i < array.size(); ++i)
        nonZero += array[i] != 0;
    EXPECT_EQ(nonZero, 0u);

    // Shrunk and grown again: what stood beyond the smaller size is gone.
    array[5 * kPerMiB] = 1;
    array.resizeZeroed(kPerMiB);
    array.resizeZeroed(6 * kPerMiB);
    EXPECT_EQ(array[5 * kPerMiB], 0u);
}

}  // namespace
}  // namespace vdx
