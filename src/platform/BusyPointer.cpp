#include "platform/BusyPointer.h"

#include <QCursor>
#include <QGuiApplication>

namespace vdx {

BusyPointer::BusyPointer()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyPointer::~BusyPointer()
{
    QGuiApplication::restoreOverrideCursor();
}

} // namespace vdx
