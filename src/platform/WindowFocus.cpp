// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/WindowFocus.h"

#include <QApplication>

namespace vdx {

// Prefers the active window to the one around the dialog's parent, and later raises and activates
// it.
QPointer<QWidget> WindowToRefocus(QWidget* dialogParent)
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return dialogParent ? dialogParent->window() : nullptr;
}

void GiveFocusBack(const QPointer<QWidget>& window)
{
    // The QPointer is also null when the window was destroyed while the dialog was open.
    if (!window || !window->isVisible())
        return;
    window->raise();
    window->activateWindow();
}

}  // namespace vdx
