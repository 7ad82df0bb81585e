// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

namespace vdx {

// The program's icon at every size the build drew it, for the windows and
// the task bar.
QIcon ProgramIcon();

}  // namespace vdx
