// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "search/AsidePlacement.h"

#include <gtest/gtest.h>

#include <optional>

namespace vdx {
namespace {

// Checks where a dialog goes so that it does not cover the main window: where it is if they do not
// overlap, else to the right, else to the left, and nowhere if neither side has room. The table
// gives rectangles as x, y, width and height, and a single loop runs it.
TEST(AsidePlacement, BesideTheMainWindowWhereTheScreenHasRoomElseBehindIt)
{
    // For the case with exactly room, the main window ends at 520 and 520 + 490 = 1010, the
    // screen's width; at 1009 neither side fits and the result is nullopt. Vertically, 1000 - 450
    // = 550 replaces a top of 700.
    struct Case {
        const char* what;
        QRect screen;
        QRect mainWindow;
        QRect dialog;
        std::optional<QPoint> expected;
    } const cases[] = {
        {"not over the main window: stays",
         {0, 0, 1600, 1000},
         {500, 300, 520, 400},
         {1100, 100, 490, 450},
         QPoint(1100, 100)},
        {"right, level with its top",
         {0, 0, 1600, 1000},
         {500, 300, 520, 400},
         {555, 277, 490, 450},
         QPoint(1020, 300)},
        {"left when the right has no room",
         {0, 0, 1600, 1000},
         {1000, 300, 520, 400},
         {1015, 277, 490, 450},
         QPoint(510, 300)},
        {"moved up to keep its bottom on the screen",
         {0, 0, 1600, 1000},
         {100, 700, 520, 290},
         {115, 677, 490, 450},
         QPoint(620, 550)},
        {"taller than the screen: at its top",
         {0, 0, 1600, 1000},
         {500, 300, 520, 400},
         {555, 100, 490, 1200},
         QPoint(1020, 0)},
        {"a screen that does not start at 0",
         {1600, 24, 1280, 1000},
         {1700, 100, 600, 400},
         {1750, 120, 490, 450},
         QPoint(2300, 100)},
        {"exactly room on the right",
         {0, 0, 1010, 768},
         {0, 0, 520, 400},
         {10, 10, 490, 300},
         QPoint(520, 0)},
        {"one pixel short on both sides",
         {0, 0, 1009, 768},
         {0, 0, 520, 400},
         {10, 10, 490, 300},
         std::nullopt},
        {"centred on a small screen",
         {0, 0, 1024, 768},
         {254, 198, 516, 371},
         {267, 161, 490, 445},
         std::nullopt},
    };
    // The description is printed on failure, to tell which row broke.
    for (const Case& c : cases)
        EXPECT_EQ(PlaceAside(c.screen, c.mainWindow, c.dialog), c.expected) << c.what;
}

}  // namespace
}  // namespace vdx
