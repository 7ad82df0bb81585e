// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/MainWindow.h"

#include "browse/MirrorTreeModel.h"
#include "catalogue/CatalogueStore.h"
#include "catalogue/MirrorListModel.h"
#include "common/AppState.h"
#include "lang/TextIds.h"
#include "platform/NativePath.h"
#include "support/PlatformDoubles.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTreeView>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vdx {
namespace {

using testing::ReadBytes;
using testing::WriteBytes;
using testing::WriteLines;
using testing::WriteWorkedExample;

// Runs the window's New, Open and Close commands on real files in a temporary folder, while
// scripted doubles answer the dialogs and record the messages. The fixture starts the window with
// known texts; open() and create() queue the path that the dialog will return and then run the
// command, so the queueing has to come first. The tests read the outcome from the shared state,
// the list and tree models, the caption, the status line, the recorded messages and the bytes on
// disk. The constant here is the whole of a new catalogue, CRLF line ends included: 9 + 17 = 26
// bytes.
const std::string kNewCatalogue = "/vdx11/\r\n</end of file/>\r\n";

QString Q(const std::filesystem::path& path)
{
    return DisplayPath(path);
}

// The window after start-up, with the texts the commands show.
class CatalogueCommandsTest : public ::testing::Test {
protected:
    // The texts go in before startUp(), which puts the start and ready texts on the status line.
    // No catalogue is open when the constructor ends.
    CatalogueCommandsTest() : window(state, doubles.platform())
    {
        state.texts.setText(kTextOpenDialogTitle, "Open a catalogue");
        state.texts.setText(kTextNotACatalogue, "Not a catalogue.");
        state.texts.setText(kTextNewDialogTitle, "New catalogue");
        state.texts.setText(kTextStatusMirrorsListed, " mirrors in ");
        state.texts.setText(kTextStatusStart, "Status: ");
        state.texts.setText(kTextStatusReady, "ready");
        state.texts.setText(kTextCannotOpenCatalogue, "The catalogue cannot be opened.");
        state.texts.setText(kTextCannotCreateCatalogue, "The catalogue cannot be created.");
        state.texts.setText(kTextReplaceQuestion, "%1 already exists. Replace it?");
        MainWindowHooks hooks;
        // The hook stands in for loading a language file. The caption it sets becomes the base
        // caption, which is why a closed window is expected to read "Vellumdex" and an open one
        // "Vellumdex (path)".
        hooks.loadStartupLanguage = [this](const std::string&) {
            window.setCaption(QStringLiteral("Vellumdex"));
        };
        window.setHooks(hooks);
        window.startUp();
    }

    void open(const std::filesystem::path& path)
    {
        doubles.fileDialogs.answers.push_back(Q(path));
        window.openCatalogueFromDialog();
    }

    void create(const std::filesystem::path& chosen)
    {
        doubles.fileDialogs.answers.push_back(Q(chosen));
        window.newCatalogue();
    }

    std::vector<std::string> listed() { return window.mirrorList().names(); }

    QString status() { return window.findChild<QLineEdit*>(QStringLiteral("Text1"))->text(); }

    MirrorTreeModel* tree()
    {
        // The view hands out its model as a plain QAbstractItemModel. The cast gets back the type
        // that has setTree(), and it would give null if the view held some other model.
        return qobject_cast<MirrorTreeModel*>(window.findChild<QTreeView*>(QStringLiteral("Tree1"))->model());
    }

    // A tree with nothing but a root gives a row count of 1. Tests put it there before a command
    // so that a count of 0 afterwards proves the command cleared it, and a count of 1 that it left
    // it alone.
    void showSomeTree() { tree()->setTree(MirrorTree("Holiday")); }

    QString openCaption(const std::filesystem::path& path)
    {
        return QStringLiteral("Vellumdex (") + Q(path) + QLatin1Char(')');
    }

    // The caption is a parameter because the ways of ending up closed differ in it: Close and a
    // failed open go back to the base caption, while a refused file leaves the old path showing.
    void expectClosed(const QString& caption)
    {
        EXPECT_FALSE(state.catalogueOpen());
        EXPECT_TRUE(listed().empty());
        EXPECT_EQ(tree()->rowCount(), 0);
        EXPECT_EQ(window.caption(), caption);
    }

    testing::TempDir dir;
    AppState state;
    testing::ScriptedPlatform doubles;
    // Declared last, so it is built after the state and the doubles it is given and destroyed
    // before them.
    MainWindow window;
};

TEST_F(CatalogueCommandsTest, NewCreatesAnEmptyCatalogue)
{
    // The extension test is case-sensitive: "disks.bup" is kept as it is, but "disks.BUP" does not
    // count as having the extension and becomes "disks.BUP.bup".
    struct Case {
        const char* chosen;
        const char* created;
    } const cases[] = {
        {"disks", "disks.bup"},
        {"disks.bup", "disks.bup"},
        {"disks.BUP", "disks.BUP.bup"},
        {"my disks.txt", "my disks.txt.bup"},
    };
    for (const Case& c : cases) {
        // An empty folder for each round. The first two cases both create "disks.bup", and the
        // second should not find the file of the first.
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directories(dir.path());
        // Leftovers of an earlier catalogue, so that the empty list and tree checked below are the
        // work of New and not of the start-up state.
        window.mirrorList().setNames({"Old"});
        showSomeTree();
        create(dir / c.chosen);

        const std::filesystem::path created = dir / c.created;
        EXPECT_EQ(ReadBytes(created), kNewCatalogue) << c.chosen;
        EXPECT_EQ(std::filesystem::file_size(created), 26u) << c.chosen;
        EXPECT_EQ(state.currentCatalogue, created) << c.chosen;
        EXPECT_EQ(window.caption(), openCaption(created)) << c.chosen;
        EXPECT_TRUE(listed().empty()) << c.chosen;
        EXPECT_EQ(tree()->rowCount(), 0) << "the tree showed another catalogue: " << c.chosen;
        EXPECT_TRUE(doubles.messages.shown.empty()) << c.chosen;
    }
}

TEST_F(CatalogueCommandsTest, NewAsksTheSaveDialogToConfirmReplacing)
{
    create(dir / "disks");
    // An assertion that stops the test, since front() on an empty container is undefined.
    ASSERT_EQ(doubles.fileDialogs.requests.size(), 1u);
    const auto& [save, request] = doubles.fileDialogs.requests.front();
    EXPECT_TRUE(save);
    EXPECT_EQ(request.purpose, FileDialogPurpose::NewCatalogue);
    EXPECT_EQ(request.title, QStringLiteral("New catalogue"));
    EXPECT_EQ(request.presetName, QStringLiteral("noname"));
    EXPECT_EQ(request.filter, QStringLiteral("Vellumdex Database|*.bup"));
    EXPECT_EQ(request.defaultExtension, QStringLiteral("*.bup"));
    EXPECT_TRUE(request.confirmOverwrite);
}

TEST_F(CatalogueCommandsTest, NewEmptiesTheCatalogueTheDialogConfirmed)
{
    const auto existing = WriteWorkedExample(dir / "a.bup");
    // The chosen name already ends in ".bup", so the file replaced is the very one the save dialog
    // asked about. A second question from the window would show up in the messages.
    create(existing);
    EXPECT_EQ(ReadBytes(existing), kNewCatalogue);
    EXPECT_TRUE(doubles.messages.shown.empty());
}

TEST_F(CatalogueCommandsTest, NewOverADamagedStoreSaysWhereItWasKept)
{
    const auto existing = WriteWorkedExample(dir / "a.bup");
    // Puts bytes that are no store where the catalogue's store belongs. New still succeeds, and
    // its one message gives the name under which the damaged store was kept.
    WriteBytes(StorePath(existing), "not a store");
    create(existing);
    EXPECT_EQ(ReadBytes(existing), kNewCatalogue);
    ASSERT_EQ(doubles.messages.shown.size(), 1u);
    // Compares the name up to "damaged-" and leaves the rest of it open.
    EXPECT_TRUE(doubles.messages.shown[0].contains(QStringLiteral("a.bup.db.damaged-")))
        << doubles.messages.shown[0].toStdString();
}

TEST_F(CatalogueCommandsTest, NewAsksBeforeReplacingTheFileItAppendedTheExtensionFor)
{
    const auto existing = WriteWorkedExample(dir / "disks.BUP.bup");
    const std::string before = ReadBytes(existing);

    // The dialog saw "disks.BUP", which does not exist, so it had nothing to confirm. The window
    // adds the extension, hits the existing "disks.BUP.bup" and has to ask for itself; this first
    // answer is No.
    doubles.messages.answers.push_back(false);
    create(dir / "disks.BUP");
    ASSERT_EQ(doubles.messages.shown.size(), 1u);
    EXPECT_TRUE(doubles.messages.shown[0].contains(Q(existing)));
    EXPECT_EQ(ReadBytes(existing), before);
    expectClosed(QStringLiteral("Vellumdex"));

    // The same choice with Yes: the file is emptied and becomes the current catalogue.
    doubles.messages.answers.push_back(true);
    create(dir / "disks.BUP");
    EXPECT_EQ(ReadBytes(existing), kNewCatalogue);
    EXPECT_EQ(state.currentCatalogue, existing);
}

TEST_F(CatalogueCommandsTest, NewThatCannotCreateItsFileLeavesNoCatalogueOpen)
{
    open(WriteWorkedExample(dir / "old.bup"));
    showSomeTree();
    // The parent folder does not exist, so creating the file fails. The message is expected to
    // name the path with the extension added, not the one chosen.
    create(dir / "missing folder" / "disks");

    ASSERT_EQ(doubles.messages.shown.size(), 1u);
    EXPECT_TRUE(doubles.messages.shown[0].contains(Q(dir / "missing folder" / "disks.bup")))
        << doubles.messages.shown[0].toStdString();
    // The failure does not bring old.bup back: it was closed on the way, along with its list and
    // tree.
    expectClosed(QStringLiteral("Vellumdex"));
}

TEST_F(CatalogueCommandsTest, CancelledDialogsChangeNothing)
{
    const auto catalogue = WriteWorkedExample(dir / "x.bup");
    open(catalogue);
    showSomeTree();
    const QString statusBefore = status();

    // The two ways a dialog can report a cancel, no value and an empty path. Both have to be taken
    // as a cancel by New as well as by Open.
    const std::optional<QString> cancelled[] = {std::nullopt, QString()};
    for (const std::optional<QString>& answer : cancelled) {
        doubles.fileDialogs.answers.push_back(answer);
        window.newCatalogue();
        doubles.fileDialogs.answers.push_back(answer);
        window.openCatalogueFromDialog();

        EXPECT_EQ(state.currentCatalogue, catalogue);
        EXPECT_EQ(listed(), (std::vector<std::string>{"Holiday", "Music"}));
        EXPECT_EQ(tree()->rowCount(), 1);
        EXPECT_EQ(window.caption(), openCaption(catalogue));
        EXPECT_EQ(status(), statusBefore);
    }
    EXPECT_TRUE(doubles.messages.shown.empty());
}

TEST_F(CatalogueCommandsTest, OpenListsTheMirrorsSorted)
{
    const auto catalogue = WriteWorkedExample(dir / "worked example.bup");
    // Shown before opening, so that the row count of 0 below proves that Open drops the tree of
    // whatever was shown before.
    showSomeTree();
    open(catalogue);

    EXPECT_EQ(listed(), (std::vector<std::string>{"Holiday", "Music"}));
    EXPECT_EQ(state.currentCatalogue, catalogue);
    EXPECT_EQ(window.caption(), openCaption(catalogue));
    EXPECT_EQ(tree()->rowCount(), 0);
    // The elapsed time differs from run to run, so the pattern fixes the count and the wording and
    // accepts whole seconds or up to five decimals.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Status: 2 mirrors in \\d+(\\.\\d{1,5})? s$"))
                    .match(status())
                    .hasMatch())
        << status().toStdString();
    // An override cursor set while reading has to be taken off again, or the whole application
    // would keep showing it.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    ASSERT_EQ(doubles.fileDialogs.requests.size(), 1u);
    const auto& [save, request] = doubles.fileDialogs.requests.front();
    EXPECT_FALSE(save);
    EXPECT_EQ(request.purpose, FileDialogPurpose::OpenCatalogue);
    EXPECT_EQ(request.title, QStringLiteral("Open a catalogue"));
    EXPECT_TRUE(request.presetName.isEmpty());
    EXPECT_EQ(request.filter, QStringLiteral("Vellumdex Database|*.bup"));
    EXPECT_EQ(request.defaultExtension, QStringLiteral("*.bup"));
}

// The list sorts without regard to case: "apple" comes before "Music", where byte order would put
// it last. A header loses its outer brackets alone, so "<a>b>" is listed as "a>b" and "<>" as an
// empty name. File lines such as ":\\a.txt/1" are not listed.
TEST_F(CatalogueCommandsTest, OpenListsEveryHeader)
{
    struct Case {
        const char* what;
        // The strings stay alive because the array is initialised in place with braces, which
        // extends the life of the lists' backing arrays to that of the cases. Copying a Case into
        // a container would not do so.
        std::initializer_list<std::string> lines;
        std::vector<std::string> listed;
    } const cases[] = {
        {"file order is not list order",
         {"/vdx11/", "<Zoo>", "<apple>", ":\\a.txt/1", "<Music>", "</end of file/>"},
         {"apple", "Music", "Zoo"}},
        {"duplicates are listed twice",
         {"/vdx11/", "<Music>", "<Holiday>", "<Music>", "</end of file/>"},
         {"Holiday", "Music", "Music"}},
        {"odd headers", {"/vdx11/", "<a>b>", "<>", "</end of file/>"}, {"", "a>b"}},
        {"no end line", {"/vdx11/", "<Holiday>", ":\\a.txt/1", "<Music>"}, {"Holiday", "Music"}},
        {"only the magic line", {"/vdx11/"}, {}},
        {"lines after the end line are not read",
         {"/vdx11/", "<Music>", "</end of file/>", "<Later>"},
         {"Music"}},
    };
    for (const Case& c : cases) {
        // The same path is rewritten and opened again while still open from the round before, so
        // this also shows that Open reads the file anew.
        const auto catalogue = WriteLines(dir / "c.bup", c.lines);
        open(catalogue);
        EXPECT_EQ(listed(), c.listed) << c.what;
        EXPECT_EQ(state.currentCatalogue, catalogue) << c.what;
        // The count follows the list, duplicates included: the case with two "Music" headers has
        // to say 3.
        const QString counted = QStringLiteral("Status: %1 mirrors in ").arg(c.listed.size());
        EXPECT_TRUE(status().startsWith(counted)) << c.what;
    }
    EXPECT_TRUE(doubles.messages.shown.empty());
}

TEST_F(CatalogueCommandsTest, OpenRefusesAFileThatIsNoCatalogue)
{
    const auto old = WriteWorkedExample(dir / "old.bup");
    open(old);
    showSomeTree();
    const QString statusBefore = status();

    // The first line differs from the magic line in case alone, which is enough for a refusal. The
    // message is compared as a whole, so it carries no path.
    open(WriteLines(dir / "upper.bup", {"/VDX11/", "<Music>", "</end of file/>"}));
    EXPECT_EQ(doubles.messages.shown, std::vector<QString>{QStringLiteral("Not a catalogue.")});
    // The caption keeps the old path until the next Close.
    expectClosed(openCaption(old));
    EXPECT_EQ(status(), statusBefore);

    // Close resets the caption even though no catalogue is open any more.
    window.closeCatalogue();
    EXPECT_EQ(window.caption(), QStringLiteral("Vellumdex"));
}

TEST_F(CatalogueCommandsTest, OpenOfAnUnreadableFileSaysWhyAndLeavesNoCatalogueOpen)
{
    // An empty file belongs here and not with the refused ones: its message names the path, and
    // the caption goes back to the base one.
    struct Case {
        const char* what;
        std::filesystem::path file;
    } const cases[] = {
        {"missing", dir / "missing.bup"},
        {"empty", WriteBytes(dir / "empty.bup", "")},
        {"a folder", dir.path()},
    };
    for (const Case& c : cases) {
        open(WriteWorkedExample(dir / "old.bup"));
        showSomeTree();
        const QString statusBefore = status();
        // Opening old.bup is preparation; from here on the messages are those of the failing open
        // alone.
        doubles.messages.shown.clear();

        open(c.file);
        ASSERT_EQ(doubles.messages.shown.size(), 1u) << c.what;
        EXPECT_TRUE(doubles.messages.shown[0].contains(Q(c.file)))
            << c.what << ": " << doubles.messages.shown[0].toStdString();
        expectClosed(QStringLiteral("Vellumdex"));
        EXPECT_EQ(status(), statusBefore) << c.what;
    }
}

// The records beside the catalogue are extra: a companion file that cannot
// be read is named with its reason, the catalogue opens all the same, and
// the file stays as it is.
TEST_F(CatalogueCommandsTest, OpenWithUnreadableRecordsSaysWhyAndOpens)
{
    state.texts.setText(kTextRecordsUnreadable, "text 66");
    const auto catalogue = WriteWorkedExample(dir / "disks.bup");
    const std::filesystem::path companion = dir / "disks.bup.info";
    WriteBytes(companion, "{\"format\": broken");
    doubles.messages.shown.clear();
    open(catalogue);
    ASSERT_EQ(doubles.messages.shown.size(), 1u);
    const QString shown = doubles.messages.shown[0];
    EXPECT_TRUE(shown.startsWith(QStringLiteral("text 66\n\n"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(Q(companion))) << shown.toStdString();
    EXPECT_TRUE(state.catalogueOpen());
    EXPECT_EQ(listed(), (std::vector<std::string>{"Holiday", "Music"}));
    // Byte for byte the same, so opening did not rewrite or repair the companion file.
    EXPECT_EQ(ReadBytes(companion), "{\"format\": broken");

    // Records that can be read, or none at all, say nothing.
    for (bool readable : {true, false}) {
        // The first round replaces the broken companion with a readable one, the second removes
        // it.
        if (readable)
            WriteBytes(companion, R"({"format": "Vellumdex mirror records", "version": 1, "mirrors": {}})");
        else
            std::filesystem::remove(companion);
        doubles.messages.shown.clear();
        open(catalogue);
        EXPECT_TRUE(doubles.messages.shown.empty()) << readable;
        EXPECT_EQ(listed().size(), 2u);
    }
}

TEST_F(CatalogueCommandsTest, CloseForgetsTheCatalogue)
{
    open(WriteWorkedExample(dir / "x.bup"));
    showSomeTree();
    const QString statusBefore = status();
    window.closeCatalogue();
    expectClosed(QStringLiteral("Vellumdex"));
    // Closing leaves the last status text in place.
    EXPECT_EQ(status(), statusBefore);
}

TEST_F(CatalogueCommandsTest, OpensTheProgramArgumentAsAFullPath)
{
    const auto catalogue = WriteWorkedExample(dir / "x.bup");
    const QString previous = QDir::currentPath();
    QDir::setCurrent(Q(dir.path()));
    // A relative name is resolved against the current folder, which is the temporary one just for
    // this call. The state has to hold the full path, or the catalogue would be lost once the
    // folder changes back.
    window.openCatalogue(QStringLiteral("x.bup"));
    // Put back before the checks, since the current folder belongs to the whole process and other
    // tests share it.
    QDir::setCurrent(previous);

    EXPECT_EQ(state.currentCatalogue, catalogue);
    EXPECT_EQ(listed(), (std::vector<std::string>{"Holiday", "Music"}));
    EXPECT_TRUE(doubles.fileDialogs.requests.empty());
}

}  // namespace
}  // namespace vdx
