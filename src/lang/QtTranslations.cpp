// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "lang/QtTranslations.h"

#include "text/CodePage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <array>
#include <utility>

namespace vdx {

namespace {

// Language files by the name they are listed under, as their own speakers
// write it.
constexpr std::array<std::pair<const char*, const char*>, 10> kLocales = {{
    {"English", ""},
    {"Svenska", "sv"},
    {"Dansk", "da"},
    {"Deutsch", "de"},
    {"Espa\xF1ol", "es"},
    {"Suomi", "fi"},
    {"Fran\xE7"
     "ais",
     "fr"},
    {"Italiano", "it"},
    {"Nederlands", "nl"},
    {"Polski", "pl"},
}};

// The older whole translations (qt_XX.qm, all Qt has for Swedish) keep the
// standard button texts under QDialogButtonBox, where Qt 6 asks for them
// under QPlatformTheme.
class QtTranslator final : public QTranslator {
public:
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        QString found = QTranslator::translate(context, sourceText, disambiguation, n);
        if (found.isEmpty() && qstrcmp(context, "QPlatformTheme") == 0)
            found = QTranslator::translate("QDialogButtonBox", sourceText, disambiguation, n);
        return found;
    }
};

}  // namespace

QString QtLocaleOfLanguageFile(const std::string& relativePath)
{
    QString language = DecodeCp1252(relativePath.substr(relativePath.find_last_of("\\/") + 1));
    if (language.endsWith(QLatin1String(".lng"), Qt::CaseInsensitive))
        language.chop(4);
    for (const auto& [listed, locale] : kLocales)
        if (language.compare(DecodeCp1252(listed), Qt::CaseInsensitive) == 0)
            return QLatin1String(locale);
    return {};
}

QtTranslations::QtTranslations() = default;

QtTranslations::~QtTranslations()
{
    remove();
}

bool QtTranslations::follow(const std::string& languageFile, const QString& folder)
{
    const QString locale = QtLocaleOfLanguageFile(languageFile);
    if (m_translator && locale == m_locale)
        return true;
    remove();
    if (locale.isEmpty())
        return false;
    const QString from = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    auto translator = std::make_unique<QtTranslator>();
    // qtbase_XX where Qt has split its translations; the older whole qt_XX
    // where a language has only that (Swedish, for one).
    if (!translator->load(QStringLiteral("qtbase_") + locale, from) &&
        !translator->load(QStringLiteral("qt_") + locale, from))
        return false;
    if (!QCoreApplication::installTranslator(translator.get()))
        return false;
    m_translator = std::move(translator);
    m_locale = locale;
    return true;
}

void QtTranslations::remove()
{
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
    m_translator.reset();
    m_locale.clear();
}

}  // namespace vdx
