// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/MainWindowGeometry.h"

#include <algorithm>
#include <cmath>

namespace vdx {

namespace {

int NotNegative(int size)
{
    return std::max(size, 0);
}

// Halves go to the even neighbour.
int RoundToTwips(double twips)
{
    return int(std::nearbyint(twips));
}

}  // namespace

MainWindowGeometry::MainWindowGeometry()
    : m_list{0, 0, 3495, 5130},
      m_splitter{3480, 0, 105, 5535}, m_tree{3720, 0, 3855, 4815}, m_status{0, 5280, 7695, kStatusHeight}
{
}

std::optional<int> MainWindowGeometry::layOut(const WindowExtent& extent)
{
    std::optional<int> widenTo;
    if (m_tree.left + kSplitterMargin > extent.outerWidth)
        widenTo = m_tree.left + kSplitterMargin;

    m_tree.left = m_splitter.left + m_splitter.width;
    m_splitter.height = NotNegative(extent.outerHeight - kStatusHeight);
    m_tree.height = NotNegative(extent.innerHeight - kStatusHeight);
    m_list.height = NotNegative(extent.innerHeight - kStatusHeight);
    m_tree.width = NotNegative(extent.innerWidth - m_tree.left);
    m_status.top = m_tree.height;
    m_status.width = extent.innerWidth;
    return widenTo;
}

void MainWindowGeometry::splitterMouseMove(int buttons, double x, const WindowExtent& extent)
{
    if (buttons == kLeftButton) {
        m_dragging = true;
        // The bounds apply before the move, so one move can leave the
        // splitter beyond a bound until the next.
        const int left = withinBounds(m_splitter.left, extent);
        placeSplitter(RoundToTwips(left - m_grabX + x), extent);
    } else {
        m_grabX = RoundToTwips(x);
        m_splitterBorder = false;
    }
}

void MainWindowGeometry::splitterMouseUp()
{
    m_splitterBorder = false;
    // Stays set: a left-button drag that starts over the list or the tree
    // goes on moving the splitter until the pointer moves there unpressed.
    m_dragging = true;
}

void MainWindowGeometry::listMouseMove(int buttons, double x, const WindowExtent& extent)
{
    dragOverControl(buttons, m_list.left + x, extent);
}

void MainWindowGeometry::treeMouseMove(int buttons, double x, const WindowExtent& extent)
{
    dragOverControl(buttons, m_tree.left + x, extent);
}

void MainWindowGeometry::dragOverControl(int buttons, double left, const WindowExtent& extent)
{
    if (buttons == kLeftButton && m_dragging) {
        placeSplitter(withinBounds(RoundToTwips(left), extent), extent);
    } else {
        m_dragging = false;
    }
}

int MainWindowGeometry::withinBounds(int left, const WindowExtent& extent) const
{
    if (left < kSplitterMargin)
        left = kSplitterReturn;
    const int rightLimit = extent.outerWidth - m_splitter.width;
    if (left > rightLimit - kSplitterMargin)
        left = rightLimit - kSplitterReturn;
    return left;
}

void MainWindowGeometry::placeSplitter(int left, const WindowExtent& extent)
{
    m_splitterBorder = true;
    m_splitter.left = left;
    m_list.width = NotNegative(left);
    m_tree.left = left + m_splitter.width;
    m_tree.width = NotNegative(extent.innerWidth - m_tree.left);
}

}  // namespace vdx
