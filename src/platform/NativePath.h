// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <filesystem>

namespace vdx {

// File-system paths as the operating system spells them, to and from the
// text the dialogs and the window show.
std::filesystem::path NativePath(const QString& path);
QString DisplayPath(const std::filesystem::path& path);

}  // namespace vdx
