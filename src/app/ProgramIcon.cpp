// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ProgramIcon.h"

#include <QSize>
#include <QString>

namespace vdx {

QIcon ProgramIcon()
{
    // The sizes packaging/ draws from the SVG into the resources.
    static constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
    QIcon icon;
    for (const int size : kSizes)
        icon.addFile(QStringLiteral(":/icons/%1/vellumdex.png").arg(size), QSize(size, size));
    return icon;
}

}  // namespace vdx
