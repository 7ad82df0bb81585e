// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text/UnicodeWildcard.h"

#include <gtest/gtest.h>

namespace vdx {
namespace {

// Checks wildcard matching on text beyond ASCII, where case, character width and composed letters
// matter. Patterns are compiled from a QString and then matched against UTF-8 text, and compiling
// yields no pattern when the syntax is broken.
TEST(UnicodeWildcardTest, MatchesCaseBlindInAnyAlphabet)
{
    struct Case {
        const char* pattern;
        const char* text;
        bool matches;
    };
    const Case cases[] = {
        {"*привет*", "Привет.txt", true},
        {"*ПРИВЕТ*", "привет.txt", true},
        {"*привет*", "Прив.txt", false},
        {"*ΣΟΦΊΑ*", "σοφία.doc", true},
        {"?.jpg", "雪.jpg", true},
        {"??.jpg", "雪.jpg", false},
        {"*😀*", "a😀b", true},
        {"a?", "a☃", true},  // one character, not one UTF-16 unit or byte
        {"#*", "7雪", true},
        {"#*", "雪7", false},
        {"[а-я]*", "Жук", true},
        {"[!а-я]*", "Жук", false},
        {"*la\u030Age*", "låge.txt", true},  // composed and decomposed alike
        {"*", "", true},
        {"", "x", false},
    };
    for (const Case& c : cases) {
        const std::optional<UnicodeWildcard> pattern = UnicodeWildcard::Compile(QString::fromUtf8(c.pattern));
        // Stops the test here, since the next line dereferences the optional.
        ASSERT_TRUE(pattern) << c.pattern;
        EXPECT_EQ(pattern->matches(std::string_view(c.text)), c.matches) << c.pattern << " / " << c.text;
    }
}

TEST(UnicodeWildcardTest, AnUnclosedSetOrADescendingRangeIsRefused)
{
    EXPECT_FALSE(UnicodeWildcard::Compile(QStringLiteral("[абв")));
    EXPECT_FALSE(UnicodeWildcard::Compile(QStringLiteral("[я-а]")));
}

}  // namespace
}  // namespace vdx
