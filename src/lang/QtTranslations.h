// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <memory>
#include <string>

class QTranslator;

namespace vdx {

// The locale of Qt's own translations that goes with a language file
// ("language\Svenska.lng" gives "sv"), so that standard buttons and file
// dialogs speak the language the captions do. Empty for English, whose
// texts Qt has built in, and for a language it does not know.
QString QtLocaleOfLanguageFile(const std::string& relativePath);

// Qt's own translations, installed in the application to follow the chosen
// language file, and removed again when this goes.
class QtTranslations {
public:
    QtTranslations();
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    // Puts Qt's translation for the language file's locale in place of the
    // one before, from Qt's translations folder unless one is given. With
    // none for that locale (English, or the translations not installed)
    // Qt speaks English. True when a translation is installed.
    bool follow(const std::string& languageFile, const QString& folder = {});

    // The locale now installed; empty when none.
    const QString& locale() const { return m_locale; }

private:
    void remove();

    std::unique_ptr<QTranslator> m_translator;
    QString m_locale;
};

}  // namespace vdx
