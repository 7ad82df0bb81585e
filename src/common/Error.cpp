// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/Error.h"

#include <cstring>

namespace vdx {

// Puts the action and the quoted path into the message and adds the system's reason only when
// errnoValue is nonzero.
Error FileError(const std::string& action, const std::string& path, int errnoValue)
{
    std::string message = "Cannot " + action + " \"" + path + "\"";
    if (errnoValue != 0) {
        message += ": ";
        message += std::strerror(errnoValue);
    }
    return Error{message};
}

}  // namespace vdx
