// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Application.h"
#include "app/MainWindow.h"
#include "io/LineReader.h"
#include "lang/TextIds.h"
#include "platform/DesignedForm.h"
#include "support/PlatformDoubles.h"
#include "support/TestFiles.h"
#include "text/CodePage.h"

#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <set>

namespace vdx {
namespace {

using vdx::testing::ScriptedPlatform;
using vdx::testing::TempDir;
using vdx::testing::WriteBytes;

const std::filesystem::path kProgramFolder = VELLUMDEX_PROGRAM_DIR;

// Only the program folder is set, which is where the language folder is looked for; the other
// fields keep their defaults.
AppState StateIn(const std::filesystem::path& folder)
{
    AppState state;
    state.appFolder = folder;
    return state;
}

QString Caption(QWidget* form, const char* control)
{
    return CaptionOf(FindControl(form, QLatin1String(control)));
}

// Every control on the windows that has a caption, as "FormN.Name".
std::set<std::string> CaptionedControls(Application& program)
{
    // Anchored at both ends, so a name must be one of these words followed by digits and nothing
    // else: Command1 is taken, Text1 is not. Static, so the pattern is built only once.
    static const QRegularExpression kControlName(
        QStringLiteral("^(Men|Label|Command|Frame|Option|Check)\\d+$"));
    std::set<std::string> found;
    for (FormNumber form : kAllForms) {
        for (QObject* object : ControlsOf(program.window(form))) {
            // A label the program fills itself has no caption to translate.
            if (kControlName.match(object->objectName()).hasMatch() && HasCaption(object) &&
                !CaptionOf(object).isEmpty())
                found.insert("Form" + std::to_string(NumberOf(form)) + "." +
                             object->objectName().toStdString());
        }
    }
    return found;
}

// The parameter is the language's name, used both as the remembered setting and as the name of its
// .lng file.
class ShippedLanguageTest : public ::testing::TestWithParam<const char*> {};

// A shipped language names every caption of every window, every window's
// own caption and every text the program reads.
TEST_P(ShippedLanguageTest, SetsEveryCaptionAndEveryTextInUse)
{
    ScriptedPlatform doubles;
    // Has to be in place before startUp(), which chooses the language file by this name.
    doubles.settings.setText("Vellumdex", "settings", "lng", QString::fromUtf8(GetParam()));
    Application program(doubles.platform(), StateIn(kProgramFolder));
    ASSERT_TRUE(program.startUp());
    EXPECT_TRUE(doubles.messages.shown.empty());

    std::set<std::string> controlKeys;
    std::set<int> formKeys;
    LineReader reader;
    // The file is read again here, apart from the program's own loading. The windows alone could
    // not show a missing line, as a control left at its design-time caption looks the same as one
    // given those very words.
    ASSERT_FALSE(reader.open(kProgramFolder / "language" / (std::string(GetParam()) + ".lng")));
    std::string_view line;
    std::string section;
    while (reader.next(line)) {
        if (line.front() == '[') {
            section = line;
            continue;
        }
        // Everything before the first "=", so a caption with another "=" in it does no harm.
        std::string key(line.substr(0, line.find('=')));
        // Control keys are kept whole, such as "Form3.Command1", the same shape CaptionedControls
        // builds. For windows only the number is kept: the first four characters of "Form12" are
        // dropped and 12 is stored.
        if (section == "[Controls]")
            controlKeys.insert(key);
        else if (section == "[Forms]")
            formKeys.insert(std::stoi(key.substr(4)));
    }
    // Checked in one direction only: a caption on a window must have a line in the file, but a
    // line without such a caption is no failure.
    for (const std::string& control : CaptionedControls(program))
        EXPECT_TRUE(controlKeys.count(control)) << control << " keeps its design-time caption";
    for (FormNumber form : kAllForms)
        EXPECT_TRUE(formKeys.count(NumberOf(form))) << "Form" << NumberOf(form);
    for (TextId index : kUsedTexts)
        EXPECT_FALSE(program.state().texts.text(index).empty()) << "text " << index;
}

// A further language is covered only once its name is added here.
INSTANTIATE_TEST_SUITE_P(Languages, ShippedLanguageTest, ::testing::Values("English", "Svenska"));

TEST(LanguageLoader, StartUpMakesEveryDialogAndHidesIt)
{
    ScriptedPlatform doubles;
    // No language is remembered in the settings here, yet the Search button further down must have
    // its English caption.
    Application program(doubles.platform(), StateIn(kProgramFolder));
    ASSERT_TRUE(program.startUp());
    MainWindow& main = program.mainWindow();
    EXPECT_EQ(main.caption(), QStringLiteral("Vellumdex"));
    EXPECT_EQ(program.state().baseCaption, "Vellumdex");
    for (FormNumber form : kDialogForms) {
        QWidget* dialog = program.windows().existingWindow(form);
        // Stops the test if startUp() left a dialog unmade, since the pointer is used on the next
        // lines.
        ASSERT_NE(dialog, nullptr) << NumberOf(form);
        EXPECT_FALSE(dialog->isVisible()) << NumberOf(form);
        EXPECT_TRUE(dialog->isEnabled()) << NumberOf(form);
    }
    auto* status = main.findChild<QLineEdit*>(QStringLiteral("Text1"));
    const TextTable& texts = program.state().texts;
    // The status line holds two texts joined, the start text first and the ready text straight
    // after it.
    EXPECT_EQ(status->text().toStdString(), texts.text(kTextStatusStart) + texts.text(kTextStatusReady));
    EXPECT_EQ(Caption(program.window(FormNumber::Search), "Command1"), QStringLiteral("&Search"));
}

TEST(LanguageLoader, SwitchingLanguageHidesOpenDialogsAndKeepsUnnamedTexts)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "language");
    WriteBytes(dir / "language" / "First.lng",
               "[Forms]\r\nForm1=First\r\nForm3=Search\r\n[Vars]\r\n20=lists need a catalogue\r\n");
    // Names neither a text nor a window caption, so whatever of those is found after the switch
    // must come from First.lng. "Form1.Men2.x" also shows that the part after the second dot is
    // ignored on real windows.
    WriteBytes(dir / "language" / "Second.lng", "[Controls]\r\nForm3.Command1=Find\r\nForm1.Men2.x=Open\r\n");
    ScriptedPlatform doubles;
    doubles.settings.setText("Vellumdex", "settings", "lng", "First");
    Application program(doubles.platform(), StateIn(dir.path()));
    ASSERT_TRUE(program.startUp());

    program.showModeless(FormNumber::Search);
    // Without this the later check would prove nothing, because a dialog that never opened is
    // hidden as well.
    ASSERT_TRUE(program.window(FormNumber::Search)->isVisible());
    // The backslash has to be taken as a folder separator, or the file written into the language
    // folder would not be found.
    ASSERT_TRUE(program.loadLanguage("language\\Second.lng", false));
    EXPECT_FALSE(program.window(FormNumber::Search)->isVisible());
    EXPECT_EQ(Caption(program.window(FormNumber::Search), "Command1"), QStringLiteral("Find"));
    EXPECT_EQ(Caption(program.window(FormNumber::Main), "Men2"), QStringLiteral("Open"));
    EXPECT_EQ(program.state().texts.text(20), "lists need a catalogue");
    EXPECT_EQ(program.mainWindow().caption(), QStringLiteral("First"));
    EXPECT_TRUE(doubles.messages.shown.empty());
}

TEST(LanguageLoader, MissingRememberedLanguageFallsBackToEnglish)
{
    ScriptedPlatform doubles;
    doubles.settings.setText("Vellumdex", "settings", "lng", "Klingon");
    Application program(doubles.platform(), StateIn(kProgramFolder));
    ASSERT_TRUE(program.startUp());
    // The missing language is not worth a message box: the name of the file goes to the status
    // line, and the English "&File" shows which captions were loaded instead.
    EXPECT_TRUE(doubles.messages.shown.empty());
    auto* status = program.mainWindow().findChild<QLineEdit*>(QStringLiteral("Text1"));
    EXPECT_TRUE(status->text().contains(QStringLiteral("Klingon.lng"))) << status->text().toStdString();
    EXPECT_EQ(Caption(program.window(FormNumber::Main), "Men0"), QStringLiteral("&File"));
}

struct FailureCase {
    const char* content;  // nullptr: no language file at all
    const char* message;  // a part of the message shown
};

class LanguageFailureTest : public ::testing::TestWithParam<FailureCase> {};

// A language file the program cannot go on with shows its message and ends
// the program before the main window is shown.
TEST_P(LanguageFailureTest, ShowsTheProblemAndEnds)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "language");
    // A null content leaves the language folder without a file, while "" writes a file of no
    // bytes. The two are separate cases with separate messages.
    if (GetParam().content)
        WriteBytes(dir / "language" / "English.lng", GetParam().content);
    ScriptedPlatform doubles;
    Application program(doubles.platform(), StateIn(dir.path()));
    EXPECT_FALSE(program.startUp());
    EXPECT_TRUE(program.mainWindow().programEnded());
    EXPECT_FALSE(program.mainWindow().isVisible());
    // Exactly one message, so a failure is not reported twice. As an ASSERT it also ends the test
    // before shown[0] would be read from an empty list.
    ASSERT_EQ(doubles.messages.shown.size(), 1u);
    EXPECT_TRUE(doubles.messages.shown[0].contains(QString::fromUtf8(GetParam().message)))
        << doubles.messages.shown[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageFailureTest,
    ::testing::Values(
        FailureCase{nullptr, "English.lng"}, FailureCase{"", "is empty"},
        FailureCase{"Form99.Label1=x\r\n",
                    "Detected error while loading language: Subscript out of range = 9\nForm no. 99 not "
                    "found.\nExiting program"},
        FailureCase{"Form0.Label1=x\r\n", "Form no. 0 not found."},
        FailureCase{
            "Form1.Men2 =Open\r\n",
            "Detected error while loading language: Control 'Men2 ' not found = 730\nExiting program"},
        FailureCase{"[Controls]\r\nForm1.Men2=Open\r\n\r\nForm3.Text1=x\r\n", "line 4"},
        FailureCase{"[Vars]\r\n1=x\r\n[vars]\r\n", "line 3"}));

}  // namespace
}  // namespace vdx
