// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "lang/QtTranslations.h"

#include "app/Application.h"
#include "lang/LanguageChoice.h"
#include "support/PlatformDoubles.h"
#include "support/TestFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace vdx {
namespace {

using testing::ScriptedPlatform;
using testing::TempDir;
using testing::WriteBytes;

// Checks which Qt locale a language file stands for, and that the texts Qt supplies itself follow
// the program's language. The function below is the probe: QCoreApplication::translate returns its
// source text, "&Yes", while no installed translator knows it, and "&Ja" under Swedish.
// Translators are installed on the application object, so a test that leaves one behind would
// change the texts for those after it.
QString QtYes()
{
    return QCoreApplication::translate("QPlatformTheme", "&Yes");
}

// Either file is enough. The test that needs real Swedish texts skips itself without them, as they
// come with Qt and not with the program.
bool SwedishQtTranslationInstalled()
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    return QFile::exists(folder + QStringLiteral("/qtbase_sv.qm")) ||
        QFile::exists(folder + QStringLiteral("/qt_sv.qm"));
}

TEST(QtTranslations, LanguageFilesMapToQtLocales)
{
    // Neither the folder, the extension nor the letter case changes the answer, and English and an
    // unknown name both give an empty locale. The French literal is split after \xE7 because a hex
    // escape would otherwise take in the "a" of "ais".
    struct Case {
        const char* file;
        const char* locale;
    } const cases[] = {
        {"language\\Svenska.lng", "sv"},
        {"language\\svenska.LNG", "sv"},
        {"language\\English.lng", ""},
        {"language\\Deutsch.lng", "de"},
        {"language\\Fran\xE7"
         "ais.lng",
         "fr"},
        {"language\\Klingon.lng", ""},
        {"Svenska", "sv"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QtLocaleOfLanguageFile(c.file), QLatin1String(c.locale)) << c.file;
}

TEST(QtTranslations, WithoutTheTranslationQtStaysEnglish)
{
    TempDir empty;
    QtTranslations translations;
    EXPECT_FALSE(translations.follow("language\\Svenska.lng", QString::fromStdString(empty.path().string())));
    EXPECT_TRUE(translations.locale().isEmpty());
    EXPECT_EQ(QtYes(), QStringLiteral("&Yes"));
}

// The program started in Swedish: message boxes answer "Ja" and "Nej" until
// the user switches to English.
TEST(QtTranslations, StandardButtonsFollowTheChosenLanguage)
{
    if (!SwedishQtTranslationInstalled())
        GTEST_SKIP() << "Qt's Swedish translation is not installed (qt6-translations-l10n)";
    TempDir dir;
    std::filesystem::create_directories(dir / "language");
    WriteBytes(dir / "language" / "English.lng", "[Vars]\r\n18=ready\r\n");
    WriteBytes(dir / "language" / "Svenska.lng", "[Vars]\r\n18=klar\r\n");
    ScriptedPlatform doubles;
    RememberLanguage(doubles.settings, QStringLiteral("Svenska"));
    {
        // The inner scope destroys the program before the last check, which expects its translator
        // to be gone too.
        AppState state;
        state.appFolder = dir.path();
        Application program(doubles.platform(), std::move(state));
        ASSERT_TRUE(program.startUp());
        EXPECT_EQ(QtYes(), QStringLiteral("&Ja"));
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(box.button(QMessageBox::No)->text(), QStringLiteral("&Nej"));
        EXPECT_NE(QCoreApplication::translate("QFileDialog", "File &name:"), QStringLiteral("File &name:"));

        // English maps to an empty locale, so this switch has to take the Swedish texts away
        // without putting others in their place.
        ASSERT_TRUE(program.loadLanguage(LanguageFilePath(kEnglishLanguage), false));
        EXPECT_EQ(QtYes(), QStringLiteral("&Yes"));
        ASSERT_TRUE(program.loadLanguage(LanguageFilePath("Svenska"), false));
        EXPECT_EQ(QtYes(), QStringLiteral("&Ja"));
    }
    // Gone with the program.
    EXPECT_EQ(QtYes(), QStringLiteral("&Yes"));
}

}  // namespace
}  // namespace vdx
