// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/UserFolders.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace vdx {

// Qt's own per-application folders and the settings file share one folder name, because both
// functions take it from kUserFolderName.
void NameProgramForUserFolders()
{
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationName(QLatin1String(kUserFolderName));
}

QString SettingsFilePath(const QString& application, const QString& configFolder)
{
    const QString folder = configFolder.isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        : configFolder;
    // Only the file name comes from the application; the folder is fixed, so programs with
    // different names get separate files side by side.
    return folder + QLatin1Char('/') + QLatin1String(kUserFolderName) + QLatin1Char('/') +
        application.toLower() + QStringLiteral(".conf");
}

}  // namespace vdx
