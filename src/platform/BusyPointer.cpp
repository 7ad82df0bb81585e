// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/BusyPointer.h"

#include <QCursor>
#include <QGuiApplication>

namespace vdx {

// Shows the wait cursor while an object lives, over the whole application or over one window.
BusyPointer::BusyPointer()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyPointer::~BusyPointer()
{
    // Qt stacks override cursors, so nested objects each take off one.
    QGuiApplication::restoreOverrideCursor();
}

BusyPointerOver::BusyPointerOver(QWidget* window) : m_window(window)
{
    m_window->setCursor(Qt::WaitCursor);
}

BusyPointerOver::~BusyPointerOver()
{
    if (m_window)
        m_window->unsetCursor();
}

}  // namespace vdx
