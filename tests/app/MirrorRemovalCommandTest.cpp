#include "app/AppState.h"
#include "app/MainWindow.h"
#include "app/MirrorListModel.h"
#include "catalogue/FileSizeLimit.h"
#include "support/PlatformDoubles.h"
#include "support/TestFiles.h"

#include <QAction>
#include <QListView>

#include <gtest/gtest.h>

namespace vdx {
namespace {

using testing::ReadBytes;
using testing::ScriptedPlatform;
using testing::TempDir;
using testing::WriteBytes;

const std::string kThreeMirrors =
    "/vdx11/\r\n<Holiday>\r\n:\\a.jpg/1\r\n<Music>\r\n:\\b.mp3/2\r\n<Work>\r\n:\\c.doc/3\r\n</end of file/>\r\n";

class MirrorRemovalCommandTest : public ::testing::Test {
protected:
    MirrorRemovalCommandTest() : window(state, doubles.platform())
    {
        std::filesystem::create_directories(programFolder);
        state.appFolder = programFolder;
        state.texts.setText(7, "text 7");
        state.texts.setText(8, "Remove the mirror");
        state.texts.setText(39, "text 39");
    }

    // Opens a catalogue of that content and makes `current` the current
    // entry, with every entry selected.
    void open(const std::string& content, int current)
    {
        WriteBytes(catalogue, content);
        window.openCatalogue(QString::fromStdString(catalogue.string()));
        auto* list = window.findChild<QListView*>(QStringLiteral("List1"));
        list->setCurrentIndex(list->model()->index(current, 0));
        list->selectAll();
        doubles.messages.shown.clear();
    }

    void remove() { window.findChild<QAction*>(QStringLiteral("Men7"))->trigger(); }

    TempDir dir;
    std::filesystem::path programFolder = dir / "program";
    std::filesystem::path catalogue = dir / "disks.bup";
    AppState state;
    ScriptedPlatform doubles;
    MainWindow window;
};

TEST_F(MirrorRemovalCommandTest, YesRemovesOnlyTheCurrentEntryFromFileAndList)
{
    open(kThreeMirrors, 1);
    doubles.messages.answers = {true};
    remove();
    EXPECT_EQ(doubles.messages.shown, std::vector<QString>{QStringLiteral("Remove the mirror Music?")});
    EXPECT_EQ(ReadBytes(catalogue),
              "/vdx11/\r\n<Holiday>\r\n:\\a.jpg/1\r\n<Work>\r\n:\\c.doc/3\r\n</end of file/>\r\n");
    EXPECT_EQ(window.mirrorList().names(), (std::vector<std::string>{"Holiday", "Work"}));
    // The backup copy is gone once the catalogue is rewritten.
    EXPECT_TRUE(std::filesystem::is_empty(programFolder));
}

TEST_F(MirrorRemovalCommandTest, NoChangesNothing)
{
    open(kThreeMirrors, 2);
    doubles.messages.answers = {false};
    remove();
    EXPECT_EQ(doubles.messages.shown, std::vector<QString>{QStringLiteral("Remove the mirror Work?")});
    EXPECT_EQ(ReadBytes(catalogue), kThreeMirrors);
    EXPECT_EQ(window.mirrorList().count(), 3);
}

// Both sections of a name listed twice leave the file, so both entries
// leave the list.
TEST_F(MirrorRemovalCommandTest, ANameListedTwiceLeavesTheListWithItsSections)
{
    open("/vdx11/\r\n<Dup>\r\n:\\1/1\r\n<Keep>\r\n:\\2/1\r\n<Dup>\r\n:\\3/1\r\n</end of file/>\r\n", 0);
    ASSERT_EQ(window.mirrorList().names(), (std::vector<std::string>{"Dup", "Dup", "Keep"}));
    doubles.messages.answers = {true};
    remove();
    EXPECT_EQ(ReadBytes(catalogue), "/vdx11/\r\n<Keep>\r\n:\\2/1\r\n</end of file/>\r\n");
    EXPECT_EQ(window.mirrorList().names(), std::vector<std::string>{"Keep"});
}

TEST_F(MirrorRemovalCommandTest, AFailedRewriteSaysWhyAndKeepsTheList)
{
    open(kThreeMirrors, 0);
    std::filesystem::remove(catalogue);  // gone behind the program's back
    doubles.messages.answers = {true};
    remove();
    ASSERT_EQ(doubles.messages.shown.size(), 2u);
    EXPECT_TRUE(doubles.messages.shown[1].startsWith(QStringLiteral("text 39\n\n")));
    EXPECT_TRUE(doubles.messages.shown[1].contains(QString::fromStdString(catalogue.string())))
        << doubles.messages.shown[1].toStdString();
    EXPECT_EQ(window.mirrorList().count(), 3);
    EXPECT_FALSE(std::filesystem::exists(catalogue));
}

// Lines ended by a lone CR are written back with CR LF, so the rewrite
// grows past a file size limit that the backup copy stays under: the write
// fails part-way.
TEST_F(MirrorRemovalCommandTest, ARewriteThatFailsPartWayLeavesTheCatalogueWhole)
{
    std::string content = "/vdx11/\r<A>\r:\\a/1\r<Big>\r";
    for (int i = 0; i < 4000; ++i)
        content += ":\\file" + std::to_string(i) + "/1\r";
    content += "</end of file/>\r";
    open(content, 0);
    ASSERT_EQ(window.mirrorList().names(), (std::vector<std::string>{"A", "Big"}));
    doubles.messages.answers = {true};
    {
        testing::FileSizeLimit limit(content.size() + 100);
        remove();
    }
    ASSERT_EQ(doubles.messages.shown.size(), 2u);
    EXPECT_TRUE(doubles.messages.shown[1].startsWith(QStringLiteral("text 39\n\n")));
    EXPECT_TRUE(doubles.messages.shown[1].contains(QStringLiteral("File too large")))
        << doubles.messages.shown[1].toStdString();
    EXPECT_EQ(ReadBytes(catalogue), content);
    EXPECT_EQ(window.mirrorList().count(), 2);
    EXPECT_TRUE(std::filesystem::is_empty(programFolder));
}

} // namespace
} // namespace vdx
