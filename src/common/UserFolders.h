// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace vdx {

// The one name of the program's per-user folders: settings in
// $XDG_CONFIG_HOME/vellumdex, work files in $XDG_STATE_HOME/vellumdex, and
// Qt's own per-application data in $XDG_DATA_HOME/vellumdex.
inline constexpr char kUserFolderName[] = "vellumdex";

// Names the running program for Qt's per-user folders: application
// "vellumdex" and no organisation, which Qt would put in front as a second
// folder level.
void NameProgramForUserFolders();

// The settings file of an application ("Vellumdex" gives
// CONFIG/vellumdex/vellumdex.conf); configFolder empty: the user's
// configuration folder.
QString SettingsFilePath(const QString& application, const QString& configFolder = {});

}  // namespace vdx
