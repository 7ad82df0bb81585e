// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace vdx {

// Per-user text values addressed by application, section and key.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // The stored value, or defaultValue when there is none.
    virtual QString text(const QString& application, const QString& section, const QString& key,
                         const QString& defaultValue) const = 0;
    virtual void setText(const QString& application, const QString& section, const QString& key,
                         const QString& value) = 0;
};

// An ini file per application, SettingsFilePath (common/UserFolders.h); the
// section is the group. Settings an earlier version kept in
// CONFIG/Vellumdex/APPLICATION.conf are copied over once, when the new file
// is not there yet; the old file is left as it is.
class QtSettingsStore final : public SettingsStore {
public:
    // configFolder empty: the user's configuration folder.
    explicit QtSettingsStore(QString configFolder = {});
    QString text(const QString& application, const QString& section, const QString& key,
                 const QString& defaultValue) const override;
    void setText(const QString& application, const QString& section, const QString& key,
                 const QString& value) override;

private:
    QString m_configFolder;
};

}  // namespace vdx
