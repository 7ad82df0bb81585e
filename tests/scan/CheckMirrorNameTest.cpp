// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "scan/CheckMirrorName.h"

#include <gtest/gtest.h>

namespace vdx {
namespace {

using namespace std::string_literals;

TEST(CheckMirrorName, FollowsTheWizardsRulesAndItsReCheck)
{
    using List = std::vector<std::string>;
    struct Case {
        std::string typed;
        List list;
        bool accepted;
        std::string text;
    } const cases[] = {
        {"a/b\\c", {}, true, "a-b-c"},
        {"a/b\\c", {"Music"}, true, "a-b-c"},
        {"abc", {"ABC"}, false, "abc"},
        {"ABC", {"x", "abc"}, false, "ABC"},
        {"a/b", {"a-b"}, false, "a-b"},  // refused by the check of the written-back text
        {"a\\B", {"A-b"}, false, "a-B"},
        {"x/y", {"X/Y"}, false, "x/y"},  // refused as typed, so left as typed
        {"2002", {}, false, "2002"},
        {"-3", {"Music"}, false, "-3"},
        {"&H1F", {}, false, "&H1F"},
        {"2002 disc", {}, true, "2002 disc"},
        {"", {}, true, ""},  // Start refuses it later
        {"", {"Music"}, false, ""},
        {"Disc1 ", {"Disc1"}, true, "Disc1 "},  // no trimming
        {" disc1", {"Disc1"}, true, " disc1"},
        {"noname", {"noname"}, false, "noname"},
        {"\xE5sa", {"\xC5SA"}, false, "\xE5sa"},  // åsa against ÅSA
        {"Music2", {"Music"}, true, "Music2"},
        // Control characters would break the header line: they become "-" too.
        {"a\r<Fake>", {}, true, "a-<Fake>"},
        {"one\r\ntwo\tthree", {"Music"}, true, "one--two-three"},
        {"\x01\x1B\x1F\x7F"s + '\0', {"Music"}, true, "-----"},
        {"\x81\x8D\x8F\x90\x9D", {"Music"}, true, "-----"},  // bytes the code page leaves undefined
        {"\x80\x85\x9F \xA0", {"Music"}, true, "\x80\x85\x9F \xA0"},  // € … Ÿ and no-break space stay
        {"\t", {"Music"}, true, "-"},
        {"a\tb", {"A-B"}, false, "a-b"},  // the replaced text is what meets the list
    };
    for (const Case& c : cases) {
        MirrorNameCheck check = CheckMirrorName(c.typed, c.list, NumberLocale{});
        EXPECT_EQ(check.accepted, c.accepted) << testing::PrintToString(c.typed);
        EXPECT_EQ(check.text, c.text) << testing::PrintToString(c.typed);
    }
}

}  // namespace
}  // namespace vdx
