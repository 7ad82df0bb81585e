// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPointer>
#include <QWidget>

namespace vdx {

// Without a window manager nobody gives the focus back when a dialog or a
// message box closes, and keys would go nowhere until the user clicks a
// window. The window to give it back to is noted before the dialog opens.
QPointer<QWidget> WindowToRefocus(QWidget* dialogParent);
void GiveFocusBack(const QPointer<QWidget>& window);

}  // namespace vdx
