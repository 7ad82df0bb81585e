// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/MainWindowGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vdx {
namespace {

// A window of the design size: 60 twips of border, 765 of title and menu bar.
constexpr WindowExtent kWindow{7740, 5565, 7680, 4800};

// Checks the four edges one by one without stopping, so a failure shows every edge that is off,
// named by the rectangle it belongs to.
void ExpectRect(const TwipsRect& actual, const TwipsRect& expected, const std::string& what)
{
    EXPECT_EQ(actual.left, expected.left) << what << " left";
    EXPECT_EQ(actual.top, expected.top) << what << " top";
    EXPECT_EQ(actual.width, expected.width) << what << " width";
    EXPECT_EQ(actual.height, expected.height) << what << " height";
}

// The list, the tree and the status line are measured from the inner size, the splitter's height
// from the outer one: at the design size 4800 - 285 = 4515 for the list, but 5565 - 285 = 5280 for
// the splitter. The tree takes what is left to the right of 3480 + 105 = 3585, here 7680 - 3585 =
// 4095. The list is 3495 wide and so reaches 15 twips under the splitter until the splitter is
// first moved.
TEST(MainWindowLayout, FillsTheWindow)
{
    struct Case {
        const char* what;
        WindowExtent extent;
        TwipsRect list, splitter, tree, status;
    } cases[] = {
        {"design size",
         kWindow,
         {0, 0, 3495, 4515},
         {3480, 0, 105, 5280},
         {3585, 0, 4095, 4515},
         {0, 4515, 7680, 285}},
        {"larger",
         {12000, 9000, 11940, 8235},
         {0, 0, 3495, 7950},
         {3480, 0, 105, 8715},
         {3585, 0, 8355, 7950},
         {0, 7950, 11940, 285}},
        // Left to us: heights that would be negative are 0, and the status
        // line then starts at the top.
        {"client lower than the status line",
         {7740, 900, 7680, 200},
         {0, 0, 3495, 0},
         {3480, 0, 105, 615},
         {3585, 0, 4095, 0},
         {0, 0, 7680, 285}},
        {"client narrower than the tree's left edge",
         {3900, 5565, 3500, 4800},
         {0, 0, 3495, 4515},
         {3480, 0, 105, 5280},
         {3585, 0, 0, 4515},
         {0, 4515, 3500, 285}},
    };
    for (const Case& c : cases) {
        // A new object for each case, because the splitter's position and the drag state carry
        // over from one call to the next.
        MainWindowGeometry geometry;
        geometry.layOut(c.extent);
        ExpectRect(geometry.list(), c.list, std::string(c.what) + ": list");
        ExpectRect(geometry.splitter(), c.splitter, std::string(c.what) + ": splitter");
        ExpectRect(geometry.tree(), c.tree, std::string(c.what) + ": tree");
        ExpectRect(geometry.status(), c.status, std::string(c.what) + ": status");
        // Only the mouse draws the splitter's border or starts a drag.
        EXPECT_FALSE(geometry.splitterBorder()) << c.what;
        EXPECT_FALSE(geometry.dragging()) << c.what;
    }
}

// layOut() returns the outer width the window should be given, or nothing if it is wide enough.
// The limit is the tree's left edge before the call plus 250: 3720 + 250 = 3970 the first time,
// and 3585 + 250 = 3835 once a layout has moved the tree.
TEST(MainWindowLayout, WidensAWindowTooNarrowForTheTree)
{
    struct Case {
        int outerWidth;
        std::optional<int> first;  // the design tree starts at 3720
        std::optional<int> second;  // after the first layout it starts at 3585
    } cases[] = {
        {7740, std::nullopt, std::nullopt},
        {3970, std::nullopt, std::nullopt},
        {3969, 3970, std::nullopt},
        {3835, 3970, std::nullopt},
        {3834, 3970, 3835},
        {1000, 3970, 3835},
    };
    for (const Case& c : cases) {
        MainWindowGeometry geometry;
        const WindowExtent extent{c.outerWidth, 5565, c.outerWidth - 60, 4800};
        EXPECT_EQ(geometry.layOut(extent), c.first) << c.outerWidth;
        // The same extent again, as if the window had not been widened. A width of 3835 is too
        // narrow for the first call and just enough for this one.
        EXPECT_EQ(geometry.layOut(extent), c.second) << c.outerWidth;
    }
}

// One mouse event of the splitter's handling.
struct Step {
    // The position is in twips from the left edge of the control the pointer is over, so the same
    // x means different places for the splitter, the list and the tree.
    enum Kind { SplitterMove, SplitterUp, ListMove, TreeMove } kind;
    // A bit mask: 1 is the left button, 2 the right one, and 3 both together.
    int buttons = 0;
    double x = 0;
};

void Apply(MainWindowGeometry& geometry, const Step& step)
{
    switch (step.kind) {
    case Step::SplitterMove:
        geometry.splitterMouseMove(step.buttons, step.x, kWindow);
        break;
    case Step::SplitterUp:
        // The release takes no position. It also turns dragging on when no drag came before, which
        // many cases below use as the shortest way into that state.
        geometry.splitterMouseUp();
        break;
    case Step::ListMove:
        geometry.listMouseMove(step.buttons, step.x, kWindow);
        break;
    case Step::TreeMove:
        geometry.treeMouseMove(step.buttons, step.x, kWindow);
        break;
    }
}

// Over the splitter, a move adds the distance from the grab point: 3480 + 90 - 40 = 3530. Over the
// list the pointer's x is the new position itself, and over the tree it is added to the tree's
// left edge, 3585 + 400 = 3985; the grab point plays no part there. A position below 250 is pulled
// back to 350, and one above 7740 - 355 = 7385 to 7740 - 455 = 7285.
TEST(MainWindowSplitter, FollowsTheMouse)
{
    using S = Step;
    struct Case {
        const char* what;
        std::vector<Step> steps;
        int left;  // the splitter's left edge, and the list's width once moved
        bool border;
        bool dragging;
        // The rounded x of the last move over the splitter that was not a drag with the left
        // button alone. Dragging leaves it as it is, and so do moves over the list and the tree.
        int grabX;
    } cases[] = {
        {"hovering only grabs", {{S::SplitterMove, 0, 40}}, 3480, false, false, 40},
        {"drag keeps the grab offset",
         {{S::SplitterMove, 0, 40}, {S::SplitterMove, 1, 90}},
         3530,
         true,
         true,
         40},
        {"grab offset rounds halves to even",
         {{S::SplitterMove, 0, 52.5}, {S::SplitterMove, 0, 53.5}, {S::SplitterMove, 1, 60}},
         3486,
         true,
         true,
         54},
        {"a drag is the left button alone",
         {{S::SplitterMove, 0, 40}, {S::SplitterMove, 3, 90}},
         3480,
         false,
         false,
         90},
        {"right button only grabs", {{S::SplitterMove, 2, 70}}, 3480, false, false, 70},
        {"hovering removes the border",
         {{S::SplitterMove, 0, 40}, {S::SplitterMove, 1, 90}, {S::SplitterMove, 0, 10}},
         3530,
         false,
         true,
         10},
        // The bounds apply to the position before the move, so one move
        // can leave the splitter beyond a bound until the next.
        {"beyond the left bound until the next move",
         {{S::SplitterMove, 0, 50}, {S::SplitterMove, 1, -3230}},
         200,
         true,
         true,
         50},
        {"the next move starts from 350",
         {{S::SplitterMove, 0, 50}, {S::SplitterMove, 1, -3230}, {S::SplitterMove, 1, 60}},
         360,
         true,
         true,
         50},
        {"beyond the right bound until the next move",
         {{S::SplitterMove, 0, 50}, {S::SplitterMove, 1, 4000}},
         7430,
         true,
         true,
         50},
        {"the next move starts from the outer width less 455",
         {{S::SplitterMove, 0, 50}, {S::SplitterMove, 1, 4000}, {S::SplitterMove, 1, 50}},
         7285,
         true,
         true,
         50},
        {"release keeps dragging and removes the border",
         {{S::SplitterMove, 0, 40}, {S::SplitterMove, 1, 90}, {S::SplitterUp}},
         3530,
         false,
         true,
         40},
        // After the release a left-button drag over the list still moves
        // the splitter, until the pointer moves there without a button.
        {"drag over the list after release",
         {{S::SplitterMove, 0, 40}, {S::SplitterUp}, {S::ListMove, 1, 1000}},
         1000,
         true,
         true,
         40},
        {"an unpressed move over the list ends dragging",
         {{S::SplitterUp}, {S::ListMove, 0, 500}, {S::ListMove, 1, 1000}},
         3480,
         false,
         false,
         0},
        {"drag over the tree counts from its left edge",
         {{S::SplitterUp}, {S::TreeMove, 1, 400}},
         3985,
         true,
         true,
         0},
        {"an unpressed move over the tree ends dragging",
         {{S::SplitterUp}, {S::TreeMove, 0, 400}, {S::TreeMove, 1, 400}},
         3480,
         false,
         false,
         0},
        {"a left-button move over the list without a drag", {{S::ListMove, 1, 1000}}, 3480, false, false, 0},
        // Over the list and the tree the bounds apply after the move.
        {"too far left over the list", {{S::SplitterUp}, {S::ListMove, 1, 249}}, 350, true, true, 0},
        {"just inside the left bound", {{S::SplitterUp}, {S::ListMove, 1, 250}}, 250, true, true, 0},
        {"too far right over the tree", {{S::SplitterUp}, {S::TreeMove, 1, 3801}}, 7285, true, true, 0},
        {"just inside the right bound", {{S::SplitterUp}, {S::TreeMove, 1, 3800}}, 7385, true, true, 0},
    };
    for (const Case& c : cases) {
        MainWindowGeometry geometry;
        geometry.layOut(kWindow);
        // The steps share one geometry, since the outcome of a move depends on the grab point, the
        // position and the drag state left by the steps before it.
        for (const Step& step : c.steps)
            Apply(geometry, step);
        EXPECT_EQ(geometry.splitter().left, c.left) << c.what;
        // Until the splitter first moves, the list keeps its design width.
        EXPECT_EQ(geometry.list().width, c.left == 3480 ? 3495 : c.left) << c.what;
        EXPECT_EQ(geometry.tree().left, c.left + 105) << c.what;
        // The width stops at 0 instead of going negative. With the splitter at 7430, beyond its
        // bound, the tree still has 7680 - 7430 - 105 = 145.
        EXPECT_EQ(geometry.tree().width, std::max(0, kWindow.innerWidth - c.left - 105)) << c.what;
        EXPECT_EQ(geometry.splitterBorder(), c.border) << c.what;
        EXPECT_EQ(geometry.dragging(), c.dragging) << c.what;
        EXPECT_EQ(geometry.grabX(), c.grabX) << c.what;
    }
}

TEST(MainWindowSplitter, ResizeKeepsTheSplitterAndTheListWidth)
{
    MainWindowGeometry geometry;
    geometry.layOut(kWindow);
    // Turns dragging on, without which the move over the list would be ignored.
    geometry.splitterMouseUp();
    geometry.listMouseMove(kLeftButton, 2000, kWindow);

    geometry.layOut({9000, 6000, 8940, 5235});
    EXPECT_EQ(geometry.splitter().left, 2000);
    EXPECT_EQ(geometry.list().width, 2000);
    // The new size goes to the tree: 8940 - 2105 = 6835 wide and 5235 - 285 = 4950 high.
    ExpectRect(geometry.tree(), {2105, 0, 6835, 4950}, "tree");
}

// Wherever the splitter was dragged, the window may not get narrower than
// leaves the tree the splitter's margin.
TEST(MainWindowSplitter, ADraggedSplitterSetsHowNarrowTheWindowMayGet)
{
    // The limit is the dragged position plus the splitter's 105 and a margin of 250, so for the
    // far right it is 7385 + 105 + 250 = 7740, the design width itself.
    struct Case {
        int left;  // dragged to
        int outerWidth;
        std::optional<int> widenTo;
    } const cases[] = {
        {1000, 1356, std::nullopt}, {1000, 1355, std::nullopt},  // 1000 + 105 + 250
        {1000, 1354, 1355},         {1000, 200, 1355},
        {7385, 7740, std::nullopt},  // as far right as the design window allows
        {7385, 7739, 7740},
    };
    for (const Case& c : cases) {
        MainWindowGeometry geometry;
        geometry.layOut(kWindow);
        geometry.splitterMouseUp();
        geometry.listMouseMove(kLeftButton, c.left, kWindow);
        // Makes sure the move was taken as given. A position outside the bounds would have been
        // pulled to 350 or 7285, and the widths expected below would belong to another place.
        ASSERT_EQ(geometry.splitter().left, c.left);
        const WindowExtent narrowed{c.outerWidth, kWindow.outerHeight, c.outerWidth - 60,
                                    kWindow.innerHeight};
        EXPECT_EQ(geometry.layOut(narrowed), c.widenTo) << c.left << " in " << c.outerWidth;
        // A window that is too narrow is answered with a wider width, not by moving the splitter,
        // even at 200 twips, where the splitter lies outside the window.
        EXPECT_EQ(geometry.splitter().left, c.left) << c.left << " in " << c.outerWidth;
    }
}

TEST(MainWindowSplitter, KeepsHeightsWhileDragging)
{
    MainWindowGeometry geometry;
    geometry.layOut(kWindow);
    geometry.splitterMouseUp();
    // A negative x over the tree is a pointer to the left of its edge: 3585 - 500 = 3085, well
    // inside the bounds.
    geometry.treeMouseMove(kLeftButton, -500, kWindow);
    EXPECT_EQ(geometry.list().height, 4515);
    EXPECT_EQ(geometry.tree().height, 4515);
    // Still taken from the outer height, unlike the two above, so a drag keeps the same rule as a
    // layout.
    EXPECT_EQ(geometry.splitter().height, 5280);
}

}  // namespace
}  // namespace vdx
