// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <string>

namespace vdx {

class SettingsStore;

// The language every installation has, taken when none was chosen or the
// chosen one cannot be read.
inline constexpr char kEnglishLanguage[] = "English";

// The file of a language, relative to the program folder and written with
// "\": "English" gives "language\English.lng".
std::string LanguageFilePath(const std::string& language);

// The language the user chose last, as kept in the per-user settings;
// English when none was chosen.
QString RememberedLanguage(const SettingsStore& settings);
void RememberLanguage(SettingsStore& settings, const QString& language);

}  // namespace vdx
