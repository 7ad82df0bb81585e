// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "scan/NewMirrorWizard.h"

#include "app/Application.h"
#include "app/MainWindow.h"
#include "catalogue/CatalogueStore.h"
#include "catalogue/MirrorListModel.h"
#include "catalogue/MirrorRecords.h"
#include "lang/TextIds.h"
#include "platform/NativePath.h"
#include "scan/ScanProgressWindow.h"
#include "scan/ScanTrees.h"
#include "support/PlatformDoubles.h"
#include "support/StoreFiles.h"
#include "support/TestFiles.h"
#include "text/CodePage.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace vdx {
namespace {

using testing::MakeFile;
using testing::MakeScannerExample;
using testing::ReadBytes;
using testing::ScriptedPlatform;
using testing::TempDir;
using testing::WriteBytes;
using testing::WriteLines;

// Drives the wizard for new mirrors through its real widgets, in a whole Application built on
// scripted doubles for drives, dialogs, messages, event loop and clock. SetUp gives each test its
// own folder with a small drive tree and an empty catalogue; the helpers then open the wizard,
// choose a drive, type a name and press Start. The scan has ended when pressStart returns, so a
// test can compare the catalogue's bytes, the mirror list, the status line and the messages at
// once. What happens during a scan is seen from the yield callbacks, where tests also move the
// clock or press Cancel.
const std::filesystem::path kProgramFolder = VELLUMDEX_PROGRAM_DIR;
// A folder's subfolders come before its own files, so the deepest file stands first and the one in
// the root last. Each line is the path from the scanned folder, then "/" and the size in bytes.
const std::string kExampleLines = ":\\docs\\old\\c.txt/5\r\n:\\docs\\b.txt/10\r\n:\\a.txt/3\r\n";

// Drive1's entries as the doubles give them.
enum DriveEntry { kDriveE, kDriveMissing, kDriveNotReady, kHome, kChooseFolder };

// The whole program in a folder of its own (language files copied), its
// work folder (scratch file, backup copies) in the test's folder too, with a
// new catalogue open.
class NewMirrorWizardTest : public ::testing::Test {
protected:
    // The environment, the folders and the drive list are all set before the Application is built
    // and started, so that it starts with the test's folders and drives. A failed ASSERT here also
    // keeps the test body from running.
    void SetUp() override
    {
        // Kept as an optional, so that TearDown can tell a variable that was unset from one that
        // was set to an empty text.
        if (const char* old = std::getenv("XDG_STATE_HOME"))
            m_savedStateHome = old;
        ::setenv("XDG_STATE_HOME", m_state.c_str(), 1);
        std::filesystem::create_directories(m_state);
        std::filesystem::create_directories(m_app);
        std::filesystem::copy(kProgramFolder / "language", m_app / "language",
                              std::filesystem::copy_options::recursive);
        MakeScannerExample(m_drive);
        MakeFile(m_dir / "home" / "notes.txt", 4);
        // The order must match DriveEntry, whose last value is the entry the wizard adds itself.
        // The two unusable drives fail in opposite ways: "missing" is flagged ready but its folder
        // is not there, while "no disc" has a folder but is flagged not ready.
        doubles.drives.fixed = {
            {Q(m_drive), QStringLiteral("EXAMPLE (E)"), true, DriveKind::Volume, {}},
            {Q(m_dir / "missing"), QStringLiteral("gone"), true, DriveKind::Volume, {}},
            {Q(m_dir / "home"), QStringLiteral("no disc"), false, DriveKind::Volume, {}},
            {Q(m_dir / "home"), QString(), true, DriveKind::HomeFolder, {}},
        };
        AppState state;
        state.appFolder = m_app;
        m_program = std::make_unique<Application>(doubles.platform(), std::move(state));
        ASSERT_TRUE(m_program->startUp());
        WriteLines(m_catalogue, {"/vdx11/", "</end of file/>"});
        main().openCatalogue(Q(m_catalogue));
        ASSERT_EQ(main().mirrorList().count(), 0);
    }

    static QString Q(const std::filesystem::path& path) { return DisplayPath(path); }

    MainWindow& main() { return m_program->mainWindow(); }
    // The windows exist from the start of the program, shown or not, so tests may type into the
    // wizard without opening it.
    NewMirrorWizard& wizard() { return *m_program->window<NewMirrorWizard>(); }
    QWidget& progress() { return *m_program->window(FormNumber::ScanProgress); }
    template<class T>
    T* on(QWidget& form, const char* name)
    {
        // The result is null when the control is of another class than T, and the callers use it
        // at once, so class and name must both match the form.
        return qobject_cast<T*>(FindControl(&form, QLatin1String(name)));
    }
    QLineEdit* nameBox() { return on<QLineEdit>(wizard(), "Text1"); }
    QLineEdit* patternBox() { return on<QLineEdit>(wizard(), "Text2"); }
    QComboBox* drives() { return on<QComboBox>(wizard(), "Drive1"); }
    // Asks whether the label would show if the wizard did. Plain isVisible() is false for every
    // child of a hidden window, and several tests check the labels with the wizard closed.
    bool shows(const char* label) { return on<QLabel>(wizard(), label)->isVisibleTo(&wizard()); }
    // Gives code-page bytes, so callers pass them through DecodeCp1252 before comparing them with
    // a message.
    std::string text(int index) { return m_program->state().texts.text(index); }
    // The main window has a "Text1" of its own, apart from the wizard's name box of the same name.
    QString status() { return main().findChild<QLineEdit*>(QStringLiteral("Text1"))->text(); }

    void openWizard() { main().findChild<QAction*>(QStringLiteral("Men6"))->trigger(); }
    void chooseDrive(int index)
    {
        // Setting the index from code does not emit activated, which Qt keeps for a choice by the
        // user, so it is emitted by hand. The index goes first, so that a slot reading the current
        // entry finds the new one.
        drives()->setCurrentIndex(index);
        Q_EMIT drives()->activated(index);
    }
    // Key by key; keyClicks cannot send characters beyond ASCII.
    void typeName(const QString& name)
    {
        // Without this the keys would be added to the text already there, such as the preset name.
        // For an empty name this is the only change the box sees.
        nameBox()->clear();
        for (QChar ch : name)
            QTest::sendKeyEvent(QTest::Click, nameBox(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    // click() does nothing on a disabled button, so the tests that expect a refusal message also
    // depend on Start staying enabled while the name or drive is refused.
    void pressStart() { on<QPushButton>(wizard(), "Command1")->click(); }

    // A scan with the wizard, as the user does it.
    void scan(const QString& name, const QString& pattern, int drive = kDriveE)
    {
        openWizard();
        chooseDrive(drive);
        typeName(name);
        patternBox()->setText(pattern);
        pressStart();
    }

    void TearDown() override
    {
        // The variable goes back while the program still lives; the fixture's members are
        // destroyed after TearDown.
        if (m_savedStateHome)
            ::setenv("XDG_STATE_HOME", m_savedStateHome->c_str(), 1);
        else
            ::unsetenv("XDG_STATE_HOME");
    }

    // What the program folder holds besides the language files, and what
    // the work folder holds.
    std::vector<std::string> leftovers()
    {
        // Names from both folders go into one list, since the tests only ask whether it is empty.
        // A failed comparison would still print which file stayed behind.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_app))
            if (entry.path().filename() != "language")
                names.push_back(entry.path().filename().string());
        // A directory_iterator on a missing folder throws, and the work folder need not exist.
        if (std::filesystem::exists(m_state / "vellumdex"))
            for (const auto& entry : std::filesystem::directory_iterator(m_state / "vellumdex"))
                names.push_back(entry.path().filename().string());
        return names;
    }

    // The order of the members matters. m_dir comes first because the paths below are built from
    // it, and is destroyed last, after everything that uses the folder. The doubles stand before
    // m_program, so the program is gone before the platform it runs on.
    TempDir m_dir;
    std::filesystem::path m_app = m_dir / "app";
    std::filesystem::path m_state = m_dir / "state";
    std::optional<std::string> m_savedStateHome;
    std::filesystem::path m_drive = m_dir / "E";
    std::filesystem::path m_catalogue = m_dir / "disks.bup";
    ScriptedPlatform doubles;
    std::unique_ptr<Application> m_program;
};

TEST_F(NewMirrorWizardTest, ListsTheDrivesTheHomeFolderAndTheFolderChooser)
{
    openWizard();
    ASSERT_TRUE(wizard().isVisible());
    // Four drives from the doubles and the folder chooser after them.
    ASSERT_EQ(drives()->count(), 5);
    EXPECT_EQ(drives()->itemText(kDriveE), QStringLiteral("EXAMPLE (E)"));
    // The double gives this entry no label, so the text comes from its kind and its path.
    EXPECT_EQ(drives()->itemText(kHome), QStringLiteral("Home folder (%1)").arg(Q(m_dir / "home")));
    EXPECT_EQ(drives()->itemText(kChooseFolder), QStringLiteral("Choose any folder…"));
    // The current drive at the first opening, ready as Load left it.
    EXPECT_EQ(drives()->currentIndex(), kHome);
    EXPECT_TRUE(wizard().driveReady());
    EXPECT_FALSE(shows("Label5"));
    // The box may be too narrow for a long entry; its tool tip holds it whole.
    EXPECT_EQ(drives()->toolTip(), Qt::convertFromPlainText(drives()->itemText(kHome), Qt::WhiteSpaceNormal));
}

// The list is empty here, so the refusal cannot come from a duplicate: the preset "noname" is
// itself not accepted. Start then shows a message, leaves the wizard open and does not touch the
// catalogue.
TEST_F(NewMirrorWizardTest, ThePresetNameIsRefusedAtTheFirstOpening)
{
    openWizard();
    EXPECT_EQ(nameBox()->text(), QStringLiteral("noname"));
    EXPECT_FALSE(wizard().nameAccepted());
    EXPECT_TRUE(shows("Label3"));
    EXPECT_FALSE(shows("Label4"));
    pressStart();
    EXPECT_EQ(doubles.messages.shown, std::vector<QString>{DecodeCp1252(text(kTextScanCannotStart))});
    EXPECT_TRUE(wizard().isVisible());
    EXPECT_EQ(ReadBytes(m_catalogue), "/vdx11/\r\n</end of file/>\r\n");
}

TEST_F(NewMirrorWizardTest, ChecksTheNameAtEveryChange)
{
    // Names are compared without regard to case, beyond ASCII too: "ZOË" meets the listed byte
    // 0xEB. Text that reads as a number in full is refused, with a sign or in the &H form as well,
    // but "2002a" passes. "/" and "\" are replaced before the comparison, so "a/b" is refused when
    // "a-b" is listed. The empty name is refused only when the list has an entry.
    struct Case {
        std::vector<std::string> listed;
        const char* typed;
        const char* shown;
        bool accepted;
    } const cases[] = {
        {{}, "a/b\\c", "a-b-c", true},
        {{"ABC"}, "abc", "abc", false},
        {{"a-b"}, "a/b", "a-b", false},  // replaced, then refused as a duplicate
        {{"x"}, "a/b", "a-b", true},
        {{}, "2002", "2002", false},
        {{"x"}, "-3", "-3", false},
        {{"x"}, "&H1F", "&H1F", false},
        {{"x"}, "2002a", "2002a", true},
        {{"Disc1"}, "Disc1 ", "Disc1 ", true},  // nothing is trimmed
        {{"Zo\xEB"}, "ZOË", "ZOË", false},  // the list holds code-page bytes
        {{}, "", "", true},  // Start still refuses it
        {{"x"}, "", "", false},
    };
    for (const Case& c : cases) {
        main().mirrorList().setNames(c.listed);
        // Makes sure the box holds other text before the name is typed. The last two cases both
        // type an empty name; going from empty to empty, clear() would signal no change and the
        // name would not be checked against the new list.
        nameBox()->setText(QStringLiteral("unlisted"));
        typeName(QString::fromUtf8(c.typed));
        EXPECT_EQ(nameBox()->text(), QString::fromUtf8(c.shown)) << c.typed;
        EXPECT_EQ(wizard().nameAccepted(), c.accepted) << c.typed;
        // Label3 and Label4 are opposites: one shows for a refused name, the other for an accepted
        // one.
        EXPECT_EQ(shows("Label3"), !c.accepted) << c.typed;
        EXPECT_EQ(shows("Label4"), c.accepted) << c.typed;
    }
}

TEST_F(NewMirrorWizardTest, AnAcceptedNameLeavesTheCaretAtTheEnd)
{
    // Each key goes between "a" and "b", where the caret would normally end at 2. Position 3 shows
    // that it was moved to the end, for "x" as well, although nothing was replaced there.
    struct Case {
        const char* key;
        const char* shown;
    } const cases[] = {{"/", "a-b"}, {"\\", "a-b"}, {"x", "axb"}};
    for (const Case& c : cases) {
        nameBox()->setText(QStringLiteral("ab"));
        // setText leaves the caret at the end, so it has to be placed after the text.
        nameBox()->setCursorPosition(1);
        QTest::keyClicks(nameBox(), QLatin1String(c.key));
        EXPECT_EQ(nameBox()->text(), QLatin1String(c.shown)) << c.key;
        EXPECT_EQ(nameBox()->cursorPosition(), 3) << c.key;
    }
    // A refused name is left as typed, caret and all.
    main().mirrorList().setNames({"axb"});
    nameBox()->setText(QStringLiteral("ab"));
    nameBox()->setCursorPosition(1);
    QTest::keyClicks(nameBox(), QStringLiteral("x"));
    EXPECT_FALSE(wizard().nameAccepted());
    // Just behind the typed "x", where the line edit itself puts it.
    EXPECT_EQ(nameBox()->cursorPosition(), 2);
}

// A tab or line break (typing gives none, pasting does) becomes "-" as "/"
// does, caret at the end, so the mirror's header stays one line.
TEST_F(NewMirrorWizardTest, APastedControlCharacterBecomesADash)
{
    // Each character gets a dash of its own, so "\r\n" gives two. In the last case a kept line
    // break would put "<Fake>" at the start of a line, where the catalogue has its headers.
    struct Case {
        const char* pasted;
        const char* shown;
    } const cases[] = {{"\t", "a-b"}, {"\r\n", "a--b"}, {"\x7F", "a-b"}, {"\r<Fake>", "a-<Fake>b"}};
    openWizard();
    chooseDrive(kDriveE);
    for (const Case& c : cases) {
        nameBox()->setText(QStringLiteral("ab"));
        nameBox()->setCursorPosition(1);
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
        nameBox()->paste();
        EXPECT_EQ(nameBox()->text(), QLatin1String(c.shown)) << c.pasted;
        EXPECT_EQ(nameBox()->cursorPosition(), nameBox()->text().size()) << c.pasted;
        EXPECT_TRUE(wizard().nameAccepted()) << c.pasted;
    }
    // The name box still holds the last case, "a-<Fake>b", and that is the name scanned here.
    patternBox()->setText(QStringLiteral("*.*"));
    pressStart();
    EXPECT_TRUE(doubles.messages.shown.empty());
    EXPECT_EQ(main().mirrorList().names(), std::vector<std::string>{"a-<Fake>b"});
    // Angle brackets within a name are kept as they are; the header is still a single line.
    EXPECT_EQ(ReadBytes(m_catalogue), "/vdx11/\r\n<a-<Fake>b>\r\n" + kExampleLines + "</end of file/>\r\n");
}

TEST_F(NewMirrorWizardTest, AScanMakesTheNewCatalogueMagicHeaderEntriesEnd)
{
    // A snapshot taken inside a yield. Once scan() returns the progress window is hidden and the
    // main window enabled again, so these values can only be read while the scan runs.
    struct Seen {
        bool progressShown;
        bool progressModal;  // so no other window takes user input
        bool mainEnabled;
        bool wizardShown;
        QString count;
        QString folder;
    };
    std::vector<Seen> seen;
    // The first yield only paints the window; the walk's refreshes also let
    // user input run, for Cancel.
    doubles.events.onQuietYield = doubles.events.onYield = [&] {
        // The label texts are copied at each yield because later refreshes overwrite them.
        seen.push_back({progress().isVisible(), QApplication::activeModalWidget() == &progress(),
                        main().isEnabled(), wizard().isVisible(), on<QLabel>(progress(), "Label2")->text(),
                        on<QLabel>(progress(), "Label3")->text()});
        // Time passing here lets the walk's first folder refresh the
        // window, and only that one.
        if (seen.size() == 1)
            doubles.clock.advance(std::chrono::milliseconds(300));
    };
    scan(QStringLiteral("Docs"), QStringLiteral("*.*"));

    EXPECT_TRUE(doubles.messages.shown.empty());
    EXPECT_EQ(ReadBytes(m_catalogue), "/vdx11/\r\n<Docs>\r\n" + kExampleLines + "</end of file/>\r\n");
    EXPECT_EQ(main().mirrorList().names(), std::vector<std::string>{"Docs"});
    // The first yield moves the clock by 300 ms, so the first folder finds more than 250 ms gone
    // and refreshes. That second yield adds no time, so the other folders find 0 ms gone and stay
    // silent: two snapshots in all. The check is fatal because both are indexed below.
    ASSERT_EQ(seen.size(), 2u);
    for (const Seen& during : seen) {
        EXPECT_TRUE(during.progressShown);
        EXPECT_TRUE(during.progressModal);
        EXPECT_FALSE(during.mainEnabled);
        EXPECT_FALSE(during.wizardShown);
    }
    // The first snapshot is from before any file was recorded; the second already names the
    // drive's root folder.
    EXPECT_EQ(seen[0].count, QStringLiteral("Files recorded so far: 0"));
    EXPECT_TRUE(seen[1].folder.endsWith(QStringLiteral("/E"))) << seen[1].folder.toStdString();
    EXPECT_FALSE(progress().isVisible());
    EXPECT_TRUE(main().isEnabled());
    EXPECT_FALSE(wizard().isVisible());
    // One yield of each kind: the quiet one for the first painting, the other for the walk's
    // refresh.
    EXPECT_EQ(doubles.events.quietYields, 1);
    EXPECT_EQ(doubles.events.yields, 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(leftovers().empty());
    EXPECT_EQ(status(), QStringLiteral("Status: ready"));
}

// The window shows the walk's progress again once a quarter of a second has
// passed since it last did, never sooner. Each showing yields once (the
// first when the window appears), and here time passes at each yield; the
// walk enters four folders.
TEST_F(NewMirrorWizardTest, TheProgressIsShownAgainAfterAQuarterOfASecond)
{
    // Time moves only inside a yield. With 249 ms the first showing leaves the clock one short, no
    // folder refreshes, and so no more time passes: 1 showing. With 250 ms each of the four
    // folders finds enough time gone and passes on as much again: 1 + 4 = 5. A longer wait adds
    // none, since a folder refreshes at most once.
    struct Case {
        const char* name;
        int passing;  // ms at each yield
        int showings;
    } const cases[] = {{"Still", 0, 1}, {"Short", 249, 1}, {"Enough", 250, 5}, {"Long", 4000, 5}};
    // The mirrors of earlier cases stay in the catalogue, so each case needs a name of its own; a
    // repeated one would be refused.
    for (const Case& c : cases) {
        int showings = 0;
        doubles.events.onQuietYield = doubles.events.onYield = [&] {
            ++showings;
            doubles.clock.advance(std::chrono::milliseconds(c.passing));
        };
        scan(QString::fromLatin1(c.name), QStringLiteral("*.*"));
        EXPECT_TRUE(doubles.messages.shown.empty()) << c.name;
        EXPECT_EQ(showings, c.showings) << c.name;
    }
}

// Cancel, or Escape, in the progress window while the walk runs: the walk
// stops, the catalogue and the list stay as they were, no work file stays,
// and the status line says so. The next scan runs to its end.
TEST_F(NewMirrorWizardTest, ACancelledScanLeavesTheCatalogueUnchanged)
{
    EXPECT_EQ(on<QPushButton>(progress(), "Command1")->text(), QStringLiteral("Cancel"));
    struct Case {
        const char* how;
        std::function<void()> cancel;
    } const cases[] = {
        {"Cancel", [this] { on<QPushButton>(progress(), "Command1")->click(); }},
        {"Escape", [this] { QTest::keyClick(&progress(), Qt::Key_Escape); }},
    };
    // The catalogue starts with a mirror in it, so that the comparison also covers entries that
    // were there before. Opening it again brings "Old" into the list.
    WriteLines(m_catalogue, {"/vdx11/", "<Old>", ":\\x/1", "</end of file/>"});
    main().openCatalogue(Q(m_catalogue));
    const std::string before = ReadBytes(m_catalogue);
    // Every yield lets time pass, so each folder of the walk refreshes the window.
    doubles.events.onQuietYield = [this] { doubles.clock.advance(std::chrono::milliseconds(300)); };
    for (const Case& c : cases) {
        int userYields = 0;
        // Set again for each case, because it holds references to that case's counter and way to
        // cancel.
        doubles.events.onYield = [&] {
            doubles.clock.advance(std::chrono::milliseconds(300));
            // Cancels at the first refresh only. Time still moves on, so a walk that went on would
            // refresh at its next folder and raise the count above 1.
            if (++userYields == 1)
                c.cancel();
        };
        // The same name serves both cases, since a cancelled scan leaves nothing behind that could
        // make it a duplicate.
        scan(QStringLiteral("New"), QStringLiteral("*.*"));

        EXPECT_EQ(userYields, 1) << c.how;  // the walk stopped at once
        EXPECT_TRUE(doubles.messages.shown.empty()) << c.how;
        EXPECT_EQ(ReadBytes(m_catalogue), before) << c.how;
        EXPECT_EQ(main().mirrorList().names(), std::vector<std::string>{"Old"}) << c.how;
        EXPECT_TRUE(leftovers().empty()) << c.how;
        EXPECT_EQ(status(), QStringLiteral("Status: scan cancelled; the catalogue is unchanged")) << c.how;
        EXPECT_TRUE(main().isEnabled()) << c.how;
        EXPECT_FALSE(progress().isVisible()) << c.how;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << c.how;
    }

    // Nothing presses Cancel now, so this scan shows that the earlier cancelling has no effect on
    // the next one.
    doubles.events.onYield = nullptr;
    scan(QStringLiteral("New"), QStringLiteral("*.*"));
    EXPECT_TRUE(doubles.messages.shown.empty());
    EXPECT_EQ(main().mirrorList().names(), (std::vector<std::string>{"New", "Old"}));
    EXPECT_EQ(ReadBytes(m_catalogue),
              "/vdx11/\r\n<New>\r\n" + kExampleLines + "<Old>\r\n:\\x/1\r\n</end of file/>\r\n");
    EXPECT_EQ(status(), QStringLiteral("Status: ready"));
}

TEST_F(NewMirrorWizardTest, LaterScansStandFirstAndTheListStaysSorted)
{
    scan(QStringLiteral("Zeta"), QStringLiteral("*.*"));
    // Right after a scan the wizard still holds the name it used, now taken.
    openWizard();
    EXPECT_EQ(nameBox()->text(), QStringLiteral("Zeta"));
    EXPECT_FALSE(wizard().nameAccepted());
    EXPECT_TRUE(shows("Label3"));
    pressStart();
    EXPECT_EQ(doubles.messages.shown, std::vector<QString>{DecodeCp1252(text(kTextScanCannotStart))});
    EXPECT_TRUE(wizard().isVisible());

    typeName(QStringLiteral("Alpha"));
    // The capital C still matches "c.txt": the pattern ignores case. It matches one file of the
    // three, which makes it easy to see below that "Mid" used it too.
    patternBox()->setText(QStringLiteral("C.*"));
    pressStart();
    scan(QStringLiteral("Mid"), QString());  // an empty pattern keeps the last scan's

    // The file has the newest section first (Mid, Alpha, Zeta), while the list is sorted (Alpha,
    // Mid, Zeta). The last name added is therefore in row 1, not row 0.
    EXPECT_EQ(ReadBytes(m_catalogue),
              "/vdx11/\r\n<Mid>\r\n:\\docs\\old\\c.txt/5\r\n<Alpha>\r\n:\\docs\\old\\c.txt/5\r\n"
              "<Zeta>\r\n" +
                  kExampleLines + "</end of file/>\r\n");
    EXPECT_EQ(main().mirrorList().names(), (std::vector<std::string>{"Alpha", "Mid", "Zeta"}));
    // The name the last scan added is the current entry.
    EXPECT_EQ(main().currentMirrorRow(), 1);
    // Still only the message for the taken name; the two scans after it added none.
    EXPECT_EQ(doubles.messages.shown.size(), 1u);
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(NewMirrorWizardTest, ADriveThatIsNotReadyShowsLabel5AndStartRefuses)
{
    openWizard();
    // An acceptable name, so that the drive alone is the reason for the refusals below.
    typeName(QStringLiteral("Disc"));
    for (int drive : {kDriveNotReady, kDriveMissing}) {
        chooseDrive(drive);
        EXPECT_TRUE(shows("Label5")) << drive;
        EXPECT_FALSE(wizard().driveReady()) << drive;
        EXPECT_EQ(drives()->currentIndex(), drive);  // the selection stays
        pressStart();
    }
    // One message for each of the two drives.
    EXPECT_EQ(doubles.messages.shown, std::vector<QString>(2, DecodeCp1252(text(kTextScanCannotStart))));
    EXPECT_EQ(ReadBytes(m_catalogue), "/vdx11/\r\n</end of file/>\r\n");

    chooseDrive(kDriveE);
    EXPECT_FALSE(shows("Label5"));
    EXPECT_TRUE(wizard().driveReady());
}

TEST_F(NewMirrorWizardTest, AnyFolderCanBeScannedAsADrive)
{
    // Lies inside drive E, so the result can be compared with the usual lines for that drive.
    const std::filesystem::path folder = m_dir / "E" / "docs";
    openWizard();
    // Gives the wizard a choice to go back to when the folder dialog is cancelled.
    chooseDrive(kDriveE);

    chooseDrive(kChooseFolder);  // cancelled: the drive chosen before stays
    EXPECT_EQ(drives()->currentIndex(), kDriveE);
    EXPECT_EQ(drives()->toolTip(),
              Qt::convertFromPlainText(QStringLiteral("EXAMPLE (E)"), Qt::WhiteSpaceNormal));

    // The first dialog had no answer waiting and counted as cancelled; this one is answered with
    // the folder.
    doubles.fileDialogs.answers.push_back(Q(folder));
    chooseDrive(kChooseFolder);
    // Both openings are recorded, the cancelled one too, so index 1 is the answered request.
    ASSERT_EQ(doubles.fileDialogs.folderRequests.size(), 2u);
    EXPECT_EQ(doubles.fileDialogs.folderRequests[1].purpose, FileDialogPurpose::ScanFolder);
    EXPECT_EQ(doubles.fileDialogs.folderRequests[1].title,
              QStringLiteral("Choose the folder to scan as a drive"));
    EXPECT_EQ(drives()->currentText(), Q(folder));
    EXPECT_EQ(drives()->toolTip(), Qt::convertFromPlainText(Q(folder), Qt::WhiteSpaceNormal));
    // The chooser stays the last entry, so another folder can still be picked.
    EXPECT_EQ(drives()->itemText(drives()->count() - 1), QStringLiteral("Choose any folder…"));
    EXPECT_TRUE(wizard().driveReady());

    typeName(QStringLiteral("Docs folder"));
    pressStart();
    // Paths start at the chosen folder: ":\docs\b.txt" becomes ":\b.txt", and "a.txt", which lies
    // above it, is not listed. The pattern box was left at its preset.
    EXPECT_EQ(ReadBytes(m_catalogue),
              "/vdx11/\r\n<Docs folder>\r\n:\\old\\c.txt/5\r\n:\\b.txt/10\r\n</end of file/>\r\n");

    openWizard();  // the chosen folder is still chosen
    EXPECT_EQ(drives()->currentText(), Q(folder));
}

TEST_F(NewMirrorWizardTest, CancellingChangesNothingAndKeepsTheFields)
{
    openWizard();
    chooseDrive(kDriveE);
    typeName(QStringLiteral("Kept"));
    patternBox()->setText(QStringLiteral("*.txt"));
    // Command2 closes the wizard without scanning. The window is only hidden, so its fields are
    // still filled at the next opening.
    on<QPushButton>(wizard(), "Command2")->click();
    EXPECT_FALSE(wizard().isVisible());
    EXPECT_EQ(ReadBytes(m_catalogue), "/vdx11/\r\n</end of file/>\r\n");
    EXPECT_EQ(main().mirrorList().count(), 0);

    openWizard();
    EXPECT_EQ(drives()->currentIndex(), kDriveE);
    EXPECT_EQ(nameBox()->text(), QStringLiteral("Kept"));
    EXPECT_EQ(patternBox()->text(), QStringLiteral("*.txt"));
    EXPECT_TRUE(wizard().nameAccepted());
    EXPECT_TRUE(shows("Label4"));
}

// The list may change between two openings (another catalogue, a scan, a
// removal): a name checked before is checked again at each opening.
TEST_F(NewMirrorWizardTest, EachOpeningChecksTheNameAgain)
{
    const std::filesystem::path other =
        WriteLines(m_dir / "other.bup", {"/vdx11/", "<DISC1>", "</end of file/>"});
    // The first catalogue holds the name in other case and must turn the accepted name into a
    // refused one; the second is empty and must turn it back. Nothing is typed in between, so only
    // the opening can have made the check.
    struct Case {
        std::filesystem::path opened;
        bool accepted;
    } const cases[] = {{other, false}, {m_catalogue, true}};

    openWizard();
    typeName(QStringLiteral("Disc1"));
    ASSERT_TRUE(wizard().nameAccepted());
    for (const Case& c : cases) {
        on<QPushButton>(wizard(), "Command2")->click();
        main().openCatalogue(Q(c.opened));
        openWizard();
        EXPECT_EQ(wizard().nameAccepted(), c.accepted) << c.opened;
        EXPECT_EQ(shows("Label4"), c.accepted) << c.opened;
        EXPECT_EQ(shows("Label3"), !c.accepted) << c.opened;
        EXPECT_EQ(nameBox()->text(), QStringLiteral("Disc1"));
    }
}

TEST_F(NewMirrorWizardTest, AFailedScanSaysWhyAndLeavesTheCatalogueAsItWas)
{
    // The two cases break different steps. Without the drive the walk itself fails; without the
    // catalogue the walk can run but its section has nowhere to go. Each has its own leading text.
    struct Case {
        const char* what;
        std::function<void()> breakIt;
        int lead;
    } const cases[] = {
        {"drive gone", [this] { std::filesystem::remove_all(m_drive); }, kTextScanFailed},
        {"catalogue gone", [this] { std::filesystem::remove(m_catalogue); }, kTextCatalogueNotChanged},
    };
    for (const Case& c : cases) {
        // Both files and drive are made anew for each case, because the case before has deleted
        // one of them.
        WriteLines(m_catalogue, {"/vdx11/", "<Old>", ":\\x/1", "</end of file/>"});
        MakeScannerExample(m_drive);
        main().openCatalogue(Q(m_catalogue));
        const std::string before = ReadBytes(m_catalogue);
        doubles.messages.shown.clear();
        openWizard();
        chooseDrive(kDriveE);
        typeName(QStringLiteral("New"));
        // After the drive and the name were accepted and before Start, so the failure comes from
        // the scan and not from the wizard's own checks.
        c.breakIt();
        pressStart();

        ASSERT_EQ(doubles.messages.shown.size(), 1u) << c.what;
        const QString message = doubles.messages.shown[0];
        // The leading text, an empty line, then the reason.
        EXPECT_TRUE(message.startsWith(DecodeCp1252(text(c.lead)) + QStringLiteral("\n\n")))
            << message.toStdString();
        // In the second case the file is gone, and there are no bytes to compare.
        if (std::filesystem::exists(m_catalogue)) {
            EXPECT_EQ(ReadBytes(m_catalogue), before) << c.what;
        }
        EXPECT_EQ(main().mirrorList().names(), std::vector<std::string>{"Old"}) << c.what;
        EXPECT_TRUE(main().isEnabled()) << c.what;
        EXPECT_FALSE(progress().isVisible()) << c.what;
        EXPECT_TRUE(leftovers().empty()) << c.what;
    }
}

// A scan writes the mirror's record into the store beside the catalogue.
// When that cannot be done, the scan is refused as a whole: the catalogue
// and the list stay as they were, and a message says why.
TEST_F(NewMirrorWizardTest, AScanRecordsTheMirrorOrIsRefusedWhenItCannot)
{
    scan(QStringLiteral("Docs"), QStringLiteral("*.txt"));
    EXPECT_TRUE(doubles.messages.shown.empty());
    LoadedRecords loaded = LoadMirrorRecords(m_catalogue);
    // Fatal, because at() below throws when the record is missing.
    ASSERT_EQ(loaded.records.count("Docs"), 1u);
    EXPECT_EQ(loaded.records.at("Docs").filePattern, QStringLiteral("*.txt"));
    EXPECT_EQ(loaded.records.at("Docs").scannedFolder, Q(m_drive));
    EXPECT_EQ(loaded.records.at("Docs").filesRecorded, 3);

    // From here on the store cannot take another record, though the catalogue itself could still
    // be written. The next scan must not change one without the other.
    testing::MakeStoreOfALaterVersion(m_catalogue);
    const std::string catalogue = ReadBytes(m_catalogue);
    scan(QStringLiteral("More"), QStringLiteral("*.*"));
    ASSERT_EQ(doubles.messages.shown.size(), 1u);
    const QString message = doubles.messages.shown[0];
    EXPECT_TRUE(message.contains(Q(StorePath(m_catalogue)))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("later version"))) << message.toStdString();
    EXPECT_EQ(main().mirrorList().names(), (std::vector<std::string>{"Docs"}));
    EXPECT_EQ(ReadBytes(m_catalogue), catalogue);
}

// Root reads every folder, so the scan runs as "nobody" for a while.
class ActingAsNobody {
public:
    ActingAsNobody()
    {
        // Any other user is already kept out of a folder with mode 0, so nothing has to be
        // switched.
        if (::geteuid() != 0)
            return;
        // The group goes first: once the effective user is no longer root, changing the group is
        // not permitted. Only the effective ids change, which is what lets the destructor go back.
        m_switched = ::setegid(65534) == 0 && ::seteuid(65534) == 0;
        if (!m_switched)
            m_failed = true;
    }
    ~ActingAsNobody()
    {
        if (m_switched) {
            // In the reverse order, since the user must be root again before the group can be set.
            EXPECT_EQ(::seteuid(0), 0);
            EXPECT_EQ(::setegid(0), 0);
        }
    }
    bool failed() const { return m_failed; }

private:
    bool m_switched = false;
    bool m_failed = false;
};

TEST_F(NewMirrorWizardTest, TheStatusLineCountsWhatWasSkipped)
{
    // The folder is closed with mode 0 next, so its content cannot be listed. It counts as one
    // skipped item, whatever it holds.
    MakeFile(m_drive / "closed" / "secret.txt", 1);
    ::chmod((m_drive / "closed").c_str(), 0);
    ::chmod(m_app.c_str(), 0777);
    // The work folder is nobody's own for this scan.
    std::filesystem::remove_all(m_state / "vellumdex");
    ::chmod(m_state.c_str(), 0777);
    ::chmod(m_catalogue.c_str(), 0666);
    // Its store too, which nobody makes beside it.
    ::chmod(m_catalogue.parent_path().c_str(), 0777);
    {
        // The inner block ends the switch before the folder is opened up again and the results are
        // read. Leaving early through GTEST_SKIP runs the destructor too.
        ActingAsNobody nobody;
        if (nobody.failed())
            GTEST_SKIP() << "cannot give up root here";
        scan(QStringLiteral("Partly"), QStringLiteral("*.*"));
    }
    ::chmod((m_drive / "closed").c_str(), 0755);
    EXPECT_TRUE(doubles.messages.shown.empty())
        << (doubles.messages.shown.empty() ? std::string() : doubles.messages.shown[0].toStdString());
    // The closed folder leaves no line in the section, and the rest of the drive is recorded in
    // full.
    EXPECT_EQ(ReadBytes(m_catalogue), "/vdx11/\r\n<Partly>\r\n" + kExampleLines + "</end of file/>\r\n");
    EXPECT_EQ(status(), QStringLiteral("Status: 1 folder or file could not be read and was skipped."));
}

}  // namespace
}  // namespace vdx
