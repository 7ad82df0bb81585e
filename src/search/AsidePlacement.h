// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPoint>
#include <QRect>

#include <optional>

namespace vdx {

// Where the search dialog goes when a hit is shown, so that the main window's
// tree is seen. All rectangles are outer ones (frames included), in the
// screen's pixels. The dialog stays where it is when it covers no part of
// the main window, else goes right of it, else left of it, as far as the
// screen's available area allows. No position: there is no room beside the
// main window and the dialog has to go behind it.
std::optional<QPoint> PlaceAside(const QRect& screen, const QRect& mainWindow, const QRect& dialog);

}  // namespace vdx
