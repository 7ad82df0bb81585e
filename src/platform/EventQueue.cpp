// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/EventQueue.h"

#include <QCoreApplication>

namespace vdx {

void QtEventQueue::processEvents()
{
    QCoreApplication::processEvents();
}

void QtEventQueue::processEventsWithoutUserInput()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace vdx
