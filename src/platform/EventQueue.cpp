#include "platform/EventQueue.h"

#include <QCoreApplication>

namespace vdx {

void QtEventQueue::processEvents()
{
    QCoreApplication::processEvents();
}

} // namespace vdx
