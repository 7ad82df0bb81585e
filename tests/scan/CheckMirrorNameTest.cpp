#include "scan/CheckMirrorName.h"

#include <gtest/gtest.h>

namespace vdx {
namespace {

TEST(CheckMirrorName, FollowsTheWizardsRulesAndItsReCheck)
{
    using List = std::vector<std::string>;
    struct Case {
        const char* typed;
        List list;
        bool accepted;
        const char* text;
    } const cases[] = {
        {"a/b\\c", {}, true, "a-b-c"},
        {"a/b\\c", {"Music"}, true, "a-b-c"},
        {"abc", {"ABC"}, false, "abc"},
        {"ABC", {"x", "abc"}, false, "ABC"},
        {"a/b", {"a-b"}, false, "a-b"},           // refused by the check of the written-back text
        {"a\\B", {"A-b"}, false, "a-B"},
        {"x/y", {"X/Y"}, false, "x/y"},           // refused as typed, so left as typed
        {"2002", {}, false, "2002"},
        {"-3", {"Music"}, false, "-3"},
        {"&H1F", {}, false, "&H1F"},
        {"2002 disc", {}, true, "2002 disc"},
        {"", {}, true, ""},                       // Start refuses it later
        {"", {"Music"}, false, ""},
        {"Disc1 ", {"Disc1"}, true, "Disc1 "},    // no trimming
        {" disc1", {"Disc1"}, true, " disc1"},
        {"noname", {"noname"}, false, "noname"},
        {"\xE5sa", {"\xC5SA"}, false, "\xE5sa"},  // åsa against ÅSA
        {"Music2", {"Music"}, true, "Music2"},
    };
    for (const Case& c : cases) {
        MirrorNameCheck check = CheckMirrorName(c.typed, c.list, NumberLocale{});
        EXPECT_EQ(check.accepted, c.accepted) << c.typed;
        EXPECT_EQ(check.text, c.text) << c.typed;
    }
}

} // namespace
} // namespace vdx
