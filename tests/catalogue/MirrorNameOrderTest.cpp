// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "catalogue/MirrorNameOrder.h"

#include <QCollator>
#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>

namespace vdx {
namespace {

// Names are Windows-1252 bytes: E4 is "ä", C4 is "Ä".
const std::vector<std::string> kShuffled = {"zebra", "\xE4rlig", "Apple", "Zebra",
                                            "apple", "\xC4rlig", "apple"};

TEST(MirrorNameOrder, FollowsTheLocaleAndBreaksTiesByExactText)
{
    struct Case {
        const char* locale;
        std::vector<std::string> sorted;
    } const cases[] = {
        {"en_US", {"Apple", "apple", "apple", "\xC4rlig", "\xE4rlig", "Zebra", "zebra"}},
        {"sv_SE", {"Apple", "apple", "apple", "Zebra", "zebra", "\xC4rlig", "\xE4rlig"}},
    };
    for (const Case& c : cases) {
        QCollator collator = MirrorNameCollator(QLocale(QString::fromLatin1(c.locale)));
        std::vector<std::string> names = kShuffled;
        SortMirrorNames(names, collator);
        EXPECT_EQ(names, c.sorted) << c.locale;
        EXPECT_TRUE(std::is_sorted(
            names.begin(), names.end(),
            [&](const std::string& a, const std::string& b) { return MirrorNameLess(a, b, collator); }))
            << c.locale;
    }
}

TEST(MirrorNameOrder, UserLocaleIsCaseBlindWithAFixedTieBreak)
{
    std::vector<std::string> names = {"b", "B", "a", "A", "a", "\xE4", "\xC4"};
    SortMirrorNames(names);
    // Where "ä" goes depends on the user's locale; the pairs stay together.
    auto a = std::find(names.begin(), names.end(), "A");
    ASSERT_LE(a + 3, names.end());
    EXPECT_EQ(std::vector<std::string>(a, a + 3), (std::vector<std::string>{"A", "a", "a"}));
    auto b = std::find(names.begin(), names.end(), "B");
    ASSERT_LT(b + 1, names.end());
    EXPECT_EQ(*(b + 1), "b");
    auto umlaut = std::find(names.begin(), names.end(), "\xC4");
    ASSERT_LT(umlaut + 1, names.end());
    EXPECT_EQ(*(umlaut + 1), "\xE4");

    EXPECT_TRUE(MirrorNameLess("A", "a"));
    EXPECT_FALSE(MirrorNameLess("a", "A"));
    EXPECT_FALSE(MirrorNameLess("a", "a"));
    EXPECT_TRUE(MirrorNameLess("apple", "Banana"));
    EXPECT_TRUE(MirrorNameLess("", "a"));
}

// Sorting by keys made once per name gives the order MirrorNameLess gives,
// in the C locale (keys made here) as in others (the collator's): every
// single character of the code page, and names that differ only in case, in
// accents, in length or in what follows a common start.
TEST(MirrorNameOrder, KeysMadeOncePerNameGiveTheSameOrder)
{
    std::vector<std::string> names = {"GConf",
                                      "X11",
                                      "aclocal",
                                      "gconf",
                                      "x11",
                                      "_",
                                      "a_b",
                                      "ab",
                                      "a",
                                      "",
                                      "A",
                                      "\xB5",
                                      "\xC4rlig",
                                      "\xE4rlig",
                                      "Zebra",
                                      "\x9F",
                                      "\xFF",
                                      "stra\xDF"
                                      "e",
                                      "STRASSE",
                                      "a b",
                                      "a-b",
                                      "10",
                                      "9"};
    // Past the first sixteen characters.
    for (const char* end : {"1", "2", "", " \xC4", " \xE4", "1 "})
        names.push_back(
            std::string(names.size() % 2 ? "a long shared start, then " : "A LONG SHARED START, THEN ") +
            end);
    for (int byte = 1; byte < 256; ++byte)
        names.emplace_back(1, char(byte));
    for (const char* locale : {"C", "en_US", "sv_SE"}) {
        const QCollator collator = MirrorNameCollator(QLocale(QString::fromLatin1(locale)));
        const std::vector<std::string_view> views(names.begin(), names.end());
        const std::vector<uint32_t> order = MirrorNameOrderOf(views, collator);
        std::vector<std::string> byKeys;
        for (uint32_t position : order)
            byKeys.push_back(names[position]);
        std::vector<std::string> expected = names;
        std::stable_sort(expected.begin(), expected.end(), [&](const std::string& a, const std::string& b) {
            return MirrorNameLess(a, b, collator);
        });
        EXPECT_EQ(byKeys, expected) << locale;
    }
}

}  // namespace
}  // namespace vdx
