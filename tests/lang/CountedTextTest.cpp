// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/CliTexts.h"
#include "lang/MessageText.h"
#include "lang/TextIds.h"

#include <gtest/gtest.h>

namespace vdx {
namespace {

// Both shipped languages say "1 mirror" and "2 mirrors" in their own words.
TEST(CountedText, ChoosesTheFormForTheCountInEachLanguage)
{
    // The expected strings below are those of the language files in the program folder, so
    // rewording one there means changing its row here.
    const TextTable english = LoadCliTexts(VELLUMDEX_PROGRAM_DIR, "English", {});
    const TextTable swedish = LoadCliTexts(VELLUMDEX_PROGRAM_DIR, "Svenska", {});
    // Each row refers to one of the two tables above instead of holding its own, so both must
    // outlive the array.
    struct Case {
        const TextTable& texts;
        uint64_t count;
        TextId one;
        TextId many;
        QString shown;
    } const cases[] = {
        {english, 1, kTextStatusMirrorListed, kTextStatusMirrorsListed, " mirror listed in "},
        {english, 2, kTextStatusMirrorListed, kTextStatusMirrorsListed, " mirrors listed in "},
        {english, 0, kTextStatusMirrorListed, kTextStatusMirrorsListed, " mirrors listed in "},
        {swedish, 1, kTextStatusMirrorListed, kTextStatusMirrorsListed,
         QString::fromUtf8(" spegling listad på ")},
        {swedish, 2, kTextStatusMirrorListed, kTextStatusMirrorsListed,
         QString::fromUtf8(" speglingar listade på ")},
        {english, 1, kTextScanSkippedOne, kTextScanSkipped,
         "%1 folder or file could not be read and was skipped."},
        {english, 3, kTextScanSkippedOne, kTextScanSkipped,
         "%1 folders or files could not be read and were skipped."},
        {swedish, 1, kTextScanSkippedOne, kTextScanSkipped,
         QString::fromUtf8("%1 mapp eller fil kunde inte läsas och hoppades över.")},
        {english, 1, kTextDupesSummaryOne, kTextDupesSummary,
         "%1 group of duplicates; the extra copies take %2."},
        {swedish, 5, kTextDupesSummaryOne, kTextDupesSummary,
         QString::fromUtf8("%1 grupper av dubbletter; de extra kopiorna tar %2.")},
        {english, 1, kTextSizeInOneByte, kTextSizeInBytes, "%1 byte"},
        {english, 1024, kTextSizeInOneByte, kTextSizeInBytes, "%1 bytes"},
    };
    // CountedText only picks an id and DisplayText fetches its words, so "%1" is still unfilled in
    // the expected strings. With count 1 the scan row gets kTextScanSkippedOne, "%1 folder or file
    // ..."; with count 3 it gets kTextScanSkipped, "%1 folders or files ...". A count of 0 takes
    // the form for many, as the third row shows.
    for (const Case& c : cases)
        EXPECT_EQ(DisplayText(c.texts, CountedText(c.texts, c.count, c.one, c.many)), c.shown) << c.count;

    // A language file without the form for one uses the other for every count.
    TextTable older;
    // Only the form for many is set, so the id of the form for one has no words behind it. A count
    // of 1 must then give the other id, or the user would see an empty text. The ids are compared
    // here, not the words, which shows the choice itself.
    older.setText(kTextStatusMirrorsListed, " mirrors listed in ");
    EXPECT_EQ(CountedText(older, 1, kTextStatusMirrorListed, kTextStatusMirrorsListed),
              kTextStatusMirrorsListed);
}

}  // namespace
}  // namespace vdx
