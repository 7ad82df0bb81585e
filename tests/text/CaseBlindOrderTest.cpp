// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text/CaseBlindOrder.h"

#include "text/CaseFold.h"
#include "text/CodePage.h"

#include <QCollator>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vdx {
namespace {

// Checks that CaseBlindOrder sorts code-page texts by locale, ignores case and leaves equal texts
// in input order. The sorting tests go through a helper that turns the returned indexes back into
// texts, so results can be compared as readable lists. The last test leaves sorting aside and
// holds compare() against QCollator pair by pair.
std::vector<std::string> Sorted(const QLocale& locale, const std::vector<std::string>& texts)
{
    // The callback supplies a text by its index, and the result lists indexes: for {"b", "a"} it
    // is {1, 0}.
    const std::vector<size_t> order = CaseBlindOrder(locale).sorted(
        texts.size(), [&texts](size_t index, std::string& out) { out = texts[index]; });
    std::vector<std::string> sorted;
    for (size_t index : order)
        sorted.push_back(texts[index]);
    return sorted;
}

struct OrderCase {
    const char* what;
    QLocale locale;
    std::vector<std::string> texts;
    // Texts equal but for case stand here in their input order, so a sort that is not stable
    // fails.
    std::vector<std::string> sorted;
};

// Code-page texts: "\xE5" is "å", "\xC5" "Å", "\xE4" "ä", "\xF6" "ö", "\xD6" "Ö".
TEST(CaseBlindOrderTest, OrdersByLocaleWithoutRegardToCase)
{
    const QLocale swedish(QLocale::Swedish, QLocale::Sweden);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // The same letter lands differently by locale: ä sorts beside a in English, but in the C rows
    // it becomes Ä, 0xC4, which is above Z at 0x5A and so follows zebra.
    const OrderCase cases[] = {
        {"Swedish: å ä ö after z",
         swedish,
         {"\xF6l", "zebra", "\xE4pple", "\xE5r", "apa"},
         {"apa", "zebra", "\xE5r", "\xE4pple", "\xF6l"}},
        {"Swedish: case-blind, equal texts keep their order",
         swedish,
         {"\xD6L", "b", "\xF6l", "B", "\xC5", "a"},
         {"a", "b", "B", "\xC5", "\xD6L", "\xF6l"}},
        {"English: ä beside a",
         english,
         {"\xE4pple", "zebra", "apple", "Apple"},
         {"apple", "Apple", "\xE4pple", "zebra"}},
        {"C: character codes of the upper case, shorter first",
         QLocale::c(),
         {"\xE4pple", "zebra", "b", "B", "Zeb", "a"},
         {"a", "b", "B", "Zeb", "zebra", "\xE4pple"}},
        {"C: equal texts keep their order", QLocale::c(), {"x", "X", "x"}, {"x", "X", "x"}},
    };
    for (const OrderCase& c : cases)
        EXPECT_EQ(Sorted(c.locale, c.texts), c.sorted) << c.what;
}

// Keys are kept only in part: texts alike in their first hundreds of
// characters are still told apart, in the locale's order, and equal ones
// keep theirs.
TEST(CaseBlindOrderTest, LongTextsAlikeAtTheStartAreOrderedInFull)
{
    // The first difference comes at index 300, so a key covering only the start finds these texts
    // equal and the rest must decide.
    const std::string start(300, 'q');
    for (const QLocale& locale : {QLocale(QLocale::Swedish, QLocale::Sweden), QLocale::c()}) {
        // A precedes a only because it comes first here. The first and last texts are identical.
        const std::vector<std::string> texts = {start + "\xF6", start + "b", start + "A",
                                                start + "a",    start,       start + "\xF6"};
        EXPECT_EQ(Sorted(locale, texts),
                  (std::vector<std::string>{start, start + "A", start + "a", start + "b", start + "\xF6",
                                            start + "\xF6"}))
            << locale.name().toStdString();
        // Identical texts look the same in either order, so their indexes are checked: 0 must come
        // before 5.
        const std::vector<size_t> order = CaseBlindOrder(locale).sorted(
            texts.size(), [&texts](size_t index, std::string& out) { out = texts[index]; });
        EXPECT_LT(std::find(order.begin(), order.end(), 0u), std::find(order.begin(), order.end(), 5u));
    }
}

// The order is QCollator's, case-blind, for the texts upper-cased by the
// code page's table.
TEST(CaseBlindOrderTest, ComparesAsQtsCollator)
{
    // Punctuation, spaces and an empty text are included, and ß, which the code page's
    // upper-casing leaves alone, so it meets SS unexpanded.
    const std::string texts[] = {"a-b", "ab",  "a b", "A.B", "\xE9t\xE9", "ETE", "\xDF",
                                 "SS",  "1 0", "10",  "{x",  "x{",        ""};
    for (const QLocale& locale : {QLocale(QLocale::Swedish, QLocale::Sweden), QLocale(QLocale::German)}) {
        QCollator collator(locale);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        const CaseBlindOrder order(locale);
        // Only the sign of a comparison carries meaning, so -3 and -1 both count as -1.
        auto sign = [](int value) { return (value > 0) - (value < 0); };
        for (const std::string& a : texts) {
            // Each pair is compared both ways round and each text with itself, 13 * 13 = 169
            // comparisons per locale.
            for (const std::string& b : texts)
                EXPECT_EQ(sign(order.compare(a, b)),
                          sign(collator.compare(DecodeCp1252(Upper(a)), DecodeCp1252(Upper(b)))))
                    << a << " " << b;
        }
    }
}

}  // namespace
}  // namespace vdx
