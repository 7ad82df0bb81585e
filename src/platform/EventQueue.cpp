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
