// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QRect>

#include <cmath>

namespace vdx {

// A control's place in twips, 1/1440 inch.
struct TwipsRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// Places and sizes are designed in twips; the screen's logical resolution
// turns them into pixels.
struct TwipsScale {
    double dpiX = 96;
    double dpiY = 96;

    int xToPixels(double twips) const { return int(std::lround(twips * dpiX / 1440)); }
    int yToPixels(double twips) const { return int(std::lround(twips * dpiY / 1440)); }
    double xToTwips(double pixels) const { return pixels * 1440 / dpiX; }
    double yToTwips(double pixels) const { return pixels * 1440 / dpiY; }

    // Both edges are rounded, so controls that meet in twips meet in pixels.
    QRect toPixels(const TwipsRect& rect) const
    {
        const int left = xToPixels(rect.left);
        const int top = yToPixels(rect.top);
        return QRect(left, top, xToPixels(rect.left + rect.width) - left,
                     yToPixels(rect.top + rect.height) - top);
    }
};

}  // namespace vdx
