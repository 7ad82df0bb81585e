#include "platform/ProcessStarter.h"

#include <QProcess>

namespace vdx {

bool QtProcessStarter::startDetached(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}

}  // namespace vdx
