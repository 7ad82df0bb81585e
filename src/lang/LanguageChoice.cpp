// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "lang/LanguageChoice.h"

#include "platform/SettingsStore.h"

namespace vdx {

namespace {

// Where the choice is kept: application, section and key.
const QString kApplication = QStringLiteral("Vellumdex");
const QString kSection = QStringLiteral("settings");
const QString kKey = QStringLiteral("lng");

}  // namespace

std::string LanguageFilePath(const std::string& language)
{
    return "language\\" + language + ".lng";
}

QString RememberedLanguage(const SettingsStore& settings)
{
    return settings.text(kApplication, kSection, kKey, QLatin1String(kEnglishLanguage));
}

void RememberLanguage(SettingsStore& settings, const QString& language)
{
    settings.setText(kApplication, kSection, kKey, language);
}

}  // namespace vdx
