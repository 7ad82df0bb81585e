// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "search/AsidePlacement.h"

#include <algorithm>

namespace vdx {

std::optional<QPoint> PlaceAside(const QRect& screen, const QRect& mainWindow, const QRect& dialog)
{
    if (!dialog.intersects(mainWindow))
        return dialog.topLeft();

    // Level with the main window's top, moved up as far as needed to keep
    // the dialog's bottom on the screen, but never above the screen.
    const int top = std::max(screen.top(), std::min(mainWindow.top(), screen.bottom() + 1 - dialog.height()));
    const int right = mainWindow.right() + 1;
    if (right + dialog.width() - 1 <= screen.right())
        return QPoint(right, top);
    const int left = mainWindow.left() - dialog.width();
    if (left >= screen.left())
        return QPoint(left, top);
    return std::nullopt;
}

}  // namespace vdx
