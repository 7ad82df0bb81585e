// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/SettingsStore.h"

#include "common/UserFolders.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <memory>
#include <utility>

namespace vdx {

namespace {

// Reads and writes both open the application's ini file afresh through OpenSettings; the store
// itself keeps only the configuration folder. Opening also takes over the old settings, so a value
// is looked up or written only after that copy, and a newly written value wins over a copied one.
// The slash is what QSettings takes as its group separator.
QString Key(const QString& section, const QString& key)
{
    return section + QLatin1Char('/') + key;
}

// The settings of an application, with those of the earlier place taken
// over the first time.
std::unique_ptr<QSettings> OpenSettings(const QString& configFolder, const QString& application)
{
    const QString path = SettingsFilePath(application, configFolder);
    // Asked before anything is written, because the sync below creates the file and so ends the
    // copying.
    const bool isNew = !QFileInfo::exists(path);
    auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    if (isNew) {
        const QString folder = configFolder.isEmpty()
            ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            : configFolder;
        // With the folder "/c" and the application "app" this is "/c/Vellumdex/app.conf".
        const QString oldPath =
            folder + QStringLiteral("/Vellumdex/") + application + QStringLiteral(".conf");
        if (QFileInfo::exists(oldPath)) {
            const QSettings old(oldPath, QSettings::IniFormat);
            for (const QString& key : old.allKeys())
                settings->setValue(key, old.value(key));
            settings->sync();
        }
    }
    return settings;
}

}  // namespace

QtSettingsStore::QtSettingsStore(QString configFolder) : m_configFolder(std::move(configFolder))
{
}

QString QtSettingsStore::text(const QString& application, const QString& section, const QString& key,
                              const QString& defaultValue) const
{
    return OpenSettings(m_configFolder, application)->value(Key(section, key), defaultValue).toString();
}

void QtSettingsStore::setText(const QString& application, const QString& section, const QString& key,
                              const QString& value)
{
    // The temporary QSettings writes the value out when it is destroyed at the end of this
    // statement.
    OpenSettings(m_configFolder, application)->setValue(Key(section, key), value);
}

}  // namespace vdx
