// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/Twips.h"

#include <optional>

namespace vdx {

// The main window's size in twips. The outer size includes border, title
// bar and menu bar; the inner size is the client area.
struct WindowExtent {
    int outerWidth = 0;
    int outerHeight = 0;
    int innerWidth = 0;
    int innerHeight = 0;
};

// Mouse button state as the handlers receive it, summed when several are down.
enum MouseButtonBits : int { kLeftButton = 1, kRightButton = 2, kMiddleButton = 4 };

// The places of the main window's mirror list, splitter, tree and status
// line, and the splitter's drag state. Resize never moves the splitter or
// changes the list's width; only the splitter's mouse handling does. Sizes
// that would come out negative are 0.
class MainWindowGeometry {
public:
    static constexpr int kStatusHeight = 285;
    // The splitter stays this far from the client's left and the outer right edge.
    static constexpr int kSplitterMargin = 250;
    // Where a splitter that crossed a bound is put back, from the same edge.
    static constexpr int kSplitterReturn = 350;

    // The design-time places.
    MainWindowGeometry();

    const TwipsRect& list() const { return m_list; }
    const TwipsRect& splitter() const { return m_splitter; }
    const TwipsRect& tree() const { return m_tree; }
    const TwipsRect& status() const { return m_status; }
    bool splitterBorder() const { return m_splitterBorder; }
    bool dragging() const { return m_dragging; }
    int grabX() const { return m_grabX; }

    // Lays the controls out for a new window size. When the window is too
    // narrow for the tree, returns the outer width it must be widened to;
    // the window then resizes again.
    std::optional<int> layOut(const WindowExtent& extent);

    // Mouse events; x is in twips from the left edge of the control that
    // receives the event.
    void splitterMouseMove(int buttons, double x, const WindowExtent& extent);
    void splitterMouseUp();
    void listMouseMove(int buttons, double x, const WindowExtent& extent);
    void treeMouseMove(int buttons, double x, const WindowExtent& extent);

private:
    void dragOverControl(int buttons, double left, const WindowExtent& extent);
    int withinBounds(int left, const WindowExtent& extent) const;
    void placeSplitter(int left, const WindowExtent& extent);

    TwipsRect m_list;
    TwipsRect m_splitter;
    TwipsRect m_tree;
    TwipsRect m_status;
    bool m_splitterBorder = false;
    bool m_dragging = false;
    int m_grabX = 0;
};

}  // namespace vdx
