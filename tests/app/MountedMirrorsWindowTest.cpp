// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/MainWindow.h"

#include "browse/MirrorTreeModel.h"
#include "catalogue/CatalogueStore.h"
#include "catalogue/MirrorListModel.h"
#include "catalogue/MirrorRecords.h"
#include "common/AppState.h"
#include "lang/TextIds.h"
#include "platform/NativePath.h"
#include "support/PlatformDoubles.h"
#include "support/TestFiles.h"
#include "support/VolumeRecords.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vdx {
namespace {

using testing::WriteLines;

using testing::ScannedFrom;

// A catalogue of four mirrors: Holiday (its volume known by UUID), Music
// (by label and size), Work (stored away) and Loose (never recorded).
class MountedMirrorsWindowTest : public ::testing::Test {
protected:
    // The window is built on `state` and the platform doubles, which are members declared above it
    // and so already exist. A test can change what `doubles` reports later and then have the
    // window look again.
    MountedMirrorsWindowTest() : window(state, doubles.platform())
    {
        const std::pair<TextId, const char*> texts[] = {
            {kTextStatusStart, "Status: "},
            {kTextConnectedAt, "Connected at %1"},
            {kTextOpenEntry, "Open"},
            {kTextOpenContainingFolder, "Open containing folder"},
            {kTextConnectMirror, "Connect '%1'"},
            {kTextConnectLabel, "label %1"},
            {kTextEntryNotThere, "%1 is not there."},
            {kTextOpenerMissing, "%1 could not be opened"},
            {kTextOpenerFailed, "no program could open %1"},
        };
        for (const auto& [index, text] : texts)
            state.texts.setText(index, text);
        // The helpers below take node positions from the tree's layout and send events to its
        // viewport, so the window has to be on screen before a test uses them.
        window.show();

        // Names in the catalogue are single code-page bytes, such as \xE9 for é, while the files
        // made further down carry the same letters in UTF-8, \xC3\xA9. The sections are out of
        // alphabetical order here, and the list shows them as Holiday, Loose, Music, Work.
        catalogue =
            WriteLines(dir / "disks.bup",
                       {"/vdx11/", "<Holiday>", ":\\img\\caf\xE9 1.jpg/48213", ":\\img\\beach\\sun.jpg/5",
                        ":\\img\\cr\xE8me?.jpg/3", ":\\notes.txt/3", "<Music>", ":\\rock\\song.mp3/4",
                        "<Work>", ":\\plan.txt/1", "<Loose>", ":\\x/1", "</end of file/>"});
        // A false result means the records were changed. The store belongs to this catalogue path,
        // so `catalogue` must be set first.
        EXPECT_FALSE(ChangeMirrorRecords(catalogue, [](MirrorRecords& records) {
            // The mount point and the scanned folder are kept apart: /media/usb/photos below
            // /media/usb leaves `photos`, which is later looked up below wherever the volume is
            // mounted now. With the volume at `sdb 1`, the mirror's top is `sdb 1/photos`.
            records["Holiday"] = ScannedFrom("/media/usb", "/media/usb/photos", "HOLIDAY", "ab-cd", 1000);
            records["Music"] = ScannedFrom("/media/m", "/media/m", "MUSIC", "", 2000);
            // Work has a UUID as well as a label and size, so a volume with the same label and
            // size but another UUID must not pass for it.
            records["Work"] = ScannedFrom("/media/w", "/media/w", "WORK", "ee-ee", 3000);
            records["Work"].location = QStringLiteral("blue box, shelf 3");
        }));
        // The space in `sdb 1` shows that a path reaches the opener unsplit.
        std::filesystem::create_directories(dir / "sdb 1/photos/img/beach");
        testing::WriteBytes(dir / "sdb 1/photos/img/caf\xC3\xA9 1.jpg", "x");
        // This name is one a "?" wildcard would match: the catalogue lists crème?.jpg and the disk
        // holds crèmel.jpg. Opening the entry must not settle for it.
        testing::WriteBytes(dir / "sdb 1/photos/img/cr\xC3\xA8mel.jpg", "x");
        testing::WriteBytes(dir / "sdb 1/photos/notes.txt", "x");
        // Music was scanned from the top of its volume, so the bare mount folder is enough for it
        // to count as present.
        std::filesystem::create_directories(dir / "sdc1");
    }

    Drive volume(const std::string& at, const char* label, const char* uuid, int64_t totalBytes,
                 int64_t freeBytes = 10)
    {
        return testing::VolumeAt(path(at), label, uuid, totalBytes, freeBytes);
    }
    // Label and size differ from Holiday's record (HOLIDAY, 1000) and the UUID differs in letter
    // case, so a match proves that the UUID decides and that its case does not matter.
    Drive holidayVolume() { return volume("sdb 1", "RENAMED", "AB-CD", 999); }
    // There is no UUID on either side, so label and size both have to equal the record.
    Drive musicVolume() { return volume("sdc1", "MUSIC", "", 2000); }

    QString path(const std::string& relative) { return DisplayPath(dir / relative); }

    QListView* list() { return window.findChild<QListView*>(QStringLiteral("List1")); }
    QTreeView* tree() { return window.findChild<QTreeView*>(QStringLiteral("Tree1")); }
    MirrorTreeModel* treeModel() { return qobject_cast<MirrorTreeModel*>(tree()->model()); }
    QTimer* driveWatch() { return window.findChild<QTimer*>(QStringLiteral("DriveWatch")); }
    QString status() { return window.findChild<QLineEdit*>(QStringLiteral("Text1"))->text(); }

    // Whether a row's decoration draws anything: unmarked rows beside marked
    // ones get a blank icon that only keeps their names in line.
    static bool DrawsIcon(const QVariant& decoration)
    {
        // An invalid decoration turns into a null icon and then an image of zero size, so the
        // loops do not run and the result is false, the same as for a blank icon.
        const QImage image = decoration.value<QIcon>().pixmap(16).toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) != 0)
                    return true;
        return false;
    }

    // Each listed name with its tool tip, "" where it has none; icons must
    // come exactly with tips.
    std::vector<std::string> marks()
    {
        std::vector<std::string> shown;
        const QAbstractItemModel* model = list()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex entry = model->index(row, 0);
            const QVariant tip = entry.data(Qt::ToolTipRole);
            // A row with a tip but a blank icon fails here, and so does one with an icon but no
            // tip. Tests that compare the returned strings therefore check the icons too.
            EXPECT_EQ(tip.isValid(), DrawsIcon(entry.data(Qt::DecorationRole))) << row;
            shown.push_back(entry.data().toString().toStdString() +
                            (tip.isValid() ? " | " + tip.toString().toStdString() : ""));
        }
        return shown;
    }
    // Fits paths without markup characters, since nothing is escaped here.
    std::string tip(const std::string& at) { return "<p>Connected at " + path(at).toStdString() + "</p>"; }

    // The menu a right click on the node of that key (below the mirror's
    // name) brings up.
    QMenu* rightClick(const std::string& key)
    {
        // The key is the mirror's name and the path below it, joined by backslashes in code-page
        // bytes. The check is EXPECT because ASSERT cannot be used in a function that returns a
        // value.
        const QModelIndex node = treeModel()->find(key);
        EXPECT_TRUE(node.isValid()) << key;
        // A node under a collapsed parent has an empty rectangle, and one scrolled out of view
        // lies outside the viewport. Expanding, then scrolling, then measuring gives a point that
        // really hits the node.
        tree()->expandAll();
        tree()->scrollTo(node);
        const QPoint at = tree()->visualRect(node).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree()->viewport()->mapToGlobal(at));
        // sendEvent returns after the event is handled, so the menu can be looked up right below.
        // A null result means no menu was made, which callers assert against.
        QCoreApplication::sendEvent(tree()->viewport(), &event);
        EXPECT_EQ(tree()->currentIndex(), node);
        return window.findChild<QMenu*>(QStringLiteral("TreeMenu"));
    }
    // Press, release, the double click and its release, as a mouse sends them.
    void doubleClick(const QModelIndex& node)
    {
        // This does not expand anything: the node's parents must already be open, or there is no
        // row to hit.
        tree()->scrollTo(node);
        const QPointF at = tree()->visualRect(node).center();
        // The view takes a double click only on the index that the press before it hit, so a lone
        // MouseButtonDblClick would count as a plain press.
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                        QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            const bool down = type != QEvent::MouseButtonRelease;
            // The first button is the one that changed and the second the set still held down,
            // which is empty on a release.
            QMouseEvent event(type, at, tree()->viewport()->mapToGlobal(at), Qt::LeftButton,
                              down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(tree()->viewport(), &event);
        }
    }
    static QStringList Entries(const QMenu* menu)
    {
        QStringList entries;
        // Disabled entries are marked in the text, so one list comparison covers wording, order
        // and enabled state, for example "Open containing folder (disabled)".
        for (const QAction* action : menu->actions())
            entries.push_back(action->text() + (action->isEnabled() ? "" : " (disabled)"));
        return entries;
    }

    testing::TempDir dir;
    AppState state;
    testing::ScriptedPlatform doubles;
    // Declared after `dir`, `state` and `doubles`, so it is destroyed before them and does not
    // outlive what it was built on.
    MainWindow window;
    std::filesystem::path catalogue;
};

TEST_F(MountedMirrorsWindowTest, TheListMarksTheMirrorsWhoseVolumeIsHere)
{
    // The third volume has Work's label and size but the UUID ff-ff instead of ee-ee, so Work
    // stays unmarked. Music's volume comes before Holiday's, unlike in the list, so matching
    // cannot rest on position.
    doubles.drives.fixed = {musicVolume(), holidayVolume(), volume("sdd1", "WORK", "ff-ff", 3000)};
    window.openCatalogue(DisplayPath(catalogue));
    EXPECT_EQ(
        marks(),
        (std::vector<std::string>{"Holiday | " + tip("sdb 1"), "Loose", "Music | " + tip("sdc1"), "Work"}));
    // Unmarked rows show what they showed before, their names in line
    // with the marked ones.
    const QModelIndex loose = list()->model()->index(1, 0);
    // Row 1 is Loose in both models, so the marked list can be compared role by role with the
    // plain one behind it.
    const QModelIndex source = window.mirrorList().index(1, 0);
    for (int role : {Qt::DisplayRole, Qt::ToolTipRole, Qt::FontRole, Qt::ForegroundRole})
        EXPECT_EQ(loose.data(role), source.data(role)) << role;
    // Row 0, Holiday, is marked. Equal icon sizes are what keep the names of marked and unmarked
    // rows in line.
    EXPECT_EQ(loose.data(Qt::DecorationRole).value<QIcon>().actualSize(QSize(64, 64)),
              list()->model()->index(0, 0).data(Qt::DecorationRole).value<QIcon>().actualSize(QSize(64, 64)));

    // With no mirror here, no row has room for an icon.
    doubles.drives.fixed = {};
    // Does at once what would otherwise wait for the timer.
    window.checkMountedVolumes();
    for (int row = 0; row < list()->model()->rowCount(); ++row)
        EXPECT_FALSE(list()->model()->index(row, 0).data(Qt::DecorationRole).isValid()) << row;
}

TEST_F(MountedMirrorsWindowTest, AMountPointWithMarkupShowsAsItIs)
{
    std::filesystem::create_directories(dir / "<b>usb&");
    // Label and size are Music's, so this is the volume it is found on, and Music is row 2 of the
    // sorted list.
    doubles.drives.fixed = {volume("<b>usb&", "MUSIC", "", 2000)};
    window.openCatalogue(DisplayPath(catalogue));
    const std::string shown = list()->model()->index(2, 0).data(Qt::ToolTipRole).toString().toStdString();
    // Tool tips are rich text, so < and & in a path have to be escaped or part of the name would
    // be read as a tag. The search covers the end of the tip, as the temporary folder before it
    // varies.
    EXPECT_NE(shown.find("&lt;b&gt;usb&amp;</p>"), std::string::npos) << shown;
}

TEST_F(MountedMirrorsWindowTest, MarksFollowVolumesAndRecordsWhileACatalogueIsOpen)
{
    // With no catalogue open there is nothing to mark, so the timer rests. It runs from opening to
    // closing.
    EXPECT_FALSE(driveWatch()->isActive());
    window.openCatalogue(DisplayPath(catalogue));
    EXPECT_TRUE(driveWatch()->isActive());
    EXPECT_GE(driveWatch()->interval(), 1000);
    EXPECT_EQ(marks(), (std::vector<std::string>{"Holiday", "Loose", "Music", "Work"}));

    // Created after the catalogue is opened, so the signals of opening are not counted.
    QSignalSpy touched(list()->model(), &QAbstractItemModel::dataChanged);
    // Plugged in.
    doubles.drives.fixed = {holidayVolume()};
    window.checkMountedVolumes();
    EXPECT_EQ(marks(), (std::vector<std::string>{"Holiday | " + tip("sdb 1"), "Loose", "Music", "Work"}));
    // One signal covers the whole check.
    EXPECT_EQ(touched.count(), 1);
    // Only the free space changed: the view is left alone.
    doubles.drives.fixed = {volume("sdb 1", "RENAMED", "AB-CD", 999, 5)};
    // Free bytes go from the default 10 to 5 while mount point and identity stay the same. The
    // count staying at 1 shows that the marks are compared before the view is told.
    window.checkMountedVolumes();
    EXPECT_EQ(touched.count(), 1);
    // The records changed: Loose was recorded on the same volume.
    EXPECT_FALSE(ChangeMirrorRecords(catalogue, [](MirrorRecords& records) {
        // The empty label and the size of -1 do not stand in the way of the UUID. The drives are
        // unchanged since the last check, so a new mark also proves that the records are read
        // again, and that one volume can mark two mirrors.
        records["Loose"] = ScannedFrom("/x", "/x", "", "ab-cd", -1);
    }));
    window.checkMountedVolumes();
    EXPECT_EQ(
        marks(),
        (std::vector<std::string>{"Holiday | " + tip("sdb 1"), "Loose | " + tip("sdb 1"), "Music", "Work"}));
    // A store that cannot be read marks nothing.
    const std::string store = testing::ReadBytes(StorePath(catalogue));
    testing::WriteBytes(StorePath(catalogue), "{ broken");
    window.checkMountedVolumes();
    EXPECT_EQ(marks(), (std::vector<std::string>{"Holiday", "Loose", "Music", "Work"}));
    // The check runs on a timer, so a message box here would come back with each tick.
    EXPECT_TRUE(doubles.messages.shown.empty());
    // Unplugged, records readable again: still nothing.
    testing::WriteBytes(StorePath(catalogue), store);
    doubles.drives.fixed = {};
    window.checkMountedVolumes();
    EXPECT_EQ(marks(), (std::vector<std::string>{"Holiday", "Loose", "Music", "Work"}));

    window.closeCatalogue();
    EXPECT_FALSE(driveWatch()->isActive());
}

TEST_F(MountedMirrorsWindowTest, AScannedMirrorIsMarkedAtOnce)
{
    doubles.drives.fixed = {musicVolume()};
    window.openCatalogue(DisplayPath(catalogue));
    // As a scan puts it first.
    const std::string content = testing::ReadBytes(catalogue);
    // The header line is 7 characters plus CR LF, so substr(9) begins at the first section and
    // Alpha goes in before it.
    testing::WriteBytes(catalogue, "/vdx11/\r\n<Alpha>\r\n:\\a/1\r\n" + content.substr(9));
    EXPECT_FALSE(ChangeMirrorRecords(catalogue, [](MirrorRecords& records) {
        records["Alpha"] = ScannedFrom("/media/m", "/media/m", "MUSIC", "", 2000);
    }));
    // No call to checkMountedVolumes follows, so the mark has to come from listing the mirror
    // itself.
    window.listScannedMirror("Alpha");
    EXPECT_EQ(marks()[0], "Alpha | " + tip("sdc1"));
}

TEST_F(MountedMirrorsWindowTest, TheTreeOfAMountedMirrorOpensEntriesThroughTheDesktop)
{
    doubles.drives.fixed = {holidayVolume()};
    window.openCatalogue(DisplayPath(catalogue));
    window.showMirrorTree("Holiday", "");

    struct Case {
        const char* key;  // code-page bytes
        const char* entry;  // the one chosen
        const char* expected;  // below the volume
    };
    // In the first case the mirror's name is dropped, the recorded folder `photos` takes its
    // place, backslashes become slashes and \xE9 becomes \xC3\xA9. The containing folder of a
    // top-level file is the scanned folder itself, and the mirror's own node opens that folder.
    const Case cases[] = {
        {"Holiday\\img\\caf\xE9 1.jpg", "Open", "photos/img/caf\xC3\xA9 1.jpg"},
        {"Holiday\\img\\caf\xE9 1.jpg", "Open containing folder", "photos/img"},
        {"Holiday\\img\\beach", "Open", "photos/img/beach"},
        {"Holiday\\notes.txt", "Open containing folder", "photos"},
        {"Holiday", "Open", "photos"},
    };
    for (const Case& c : cases) {
        QMenu* menu = rightClick(c.key);
        ASSERT_TRUE(menu) << c.key;
        // The mirror's node has no containing folder inside the mirror, so its second entry is
        // there but disabled.
        EXPECT_EQ(Entries(menu),
                  (QStringList{"Open",
                               QString("Open containing folder") +
                                   (std::string(c.key) == "Holiday" ? " (disabled)" : "")}))
            << c.key;
        for (QAction* action : menu->actions())
            if (action->text() == QLatin1String(c.entry))
                action->trigger();
        menu->close();
        ASSERT_EQ(doubles.processes.started.size(), 1u) << c.key << " " << c.entry;
        EXPECT_EQ(doubles.processes.started[0].program, "xdg-open");
        // The path is one argument, spaces and all.
        EXPECT_EQ(doubles.processes.started[0].arguments,
                  QStringList{path("sdb 1/" + std::string(c.expected))})
            << c.key << " " << c.entry;
        // Both lists are emptied so that the next case again finds exactly one start, at index 0.
        doubles.processes.started.clear();
        doubles.processes.waiting.clear();
    }
    EXPECT_TRUE(doubles.messages.shown.empty());
}

TEST_F(MountedMirrorsWindowTest, ADoubleClickOpensAFileAndExpandsAFolder)
{
    doubles.drives.fixed = {holidayVolume()};
    window.openCatalogue(DisplayPath(catalogue));
    window.showMirrorTree("Holiday", "");
    tree()->expandAll();

    const QModelIndex folder = treeModel()->find("Holiday\\img\\beach");
    // Only `beach` is collapsed; its parent stays open, so the row can still be clicked and the
    // expansion seen afterwards comes from the double click.
    tree()->collapse(folder);
    doubleClick(folder);
    EXPECT_TRUE(tree()->isExpanded(folder));
    EXPECT_TRUE(doubles.processes.started.empty());

    const QModelIndex file = treeModel()->find("Holiday\\notes.txt");
    doubleClick(file);
    ASSERT_EQ(doubles.processes.started.size(), 1u);
    EXPECT_EQ(doubles.processes.started[0].arguments, QStringList{path("sdb 1/photos/notes.txt")});

    // What became of it shows on the status line.
    ASSERT_TRUE(doubles.processes.answer(ProcessStarter::Outcome::Started));
    EXPECT_FALSE(status().contains("notes.txt"));
    doubleClick(file);
    ASSERT_TRUE(doubles.processes.answer(ProcessStarter::Outcome::CannotStart));
    EXPECT_EQ(status(), "Status: " + path("sdb 1/photos/notes.txt") + " could not be opened");
    doubleClick(file);
    ASSERT_TRUE(doubles.processes.answer(ProcessStarter::Outcome::Failed));
    EXPECT_EQ(status(), "Status: no program could open " + path("sdb 1/photos/notes.txt"));
}

TEST_F(MountedMirrorsWindowTest, AnEntryThatIsNotThereIsReportedNotStarted)
{
    doubles.drives.fixed = {holidayVolume()};
    window.openCatalogue(DisplayPath(catalogue));
    window.showMirrorTree("Holiday", "");
    // The scan recorded "?" for a character the code page lacks.
    QMenu* menu = rightClick("Holiday\\img\\cr\xE8me?.jpg");
    ASSERT_TRUE(menu);
    // The entry can still be chosen: whether the file exists is found out when it is triggered,
    // not when the menu is built. The message keeps the "?" as recorded.
    menu->actions().at(0)->trigger();
    menu->close();
    EXPECT_TRUE(doubles.processes.started.empty());
    EXPECT_EQ(doubles.messages.shown,
              std::vector<QString>{path("sdb 1/photos/img/cr\xC3\xA8me?.jpg") + " is not there."});
}

TEST_F(MountedMirrorsWindowTest, TheTreeOfAnAbsentMirrorSaysWhichVolumeToConnect)
{
    // Music's drive is here, but mounted where no folder is.
    doubles.drives.fixed = {volume("sdc1", "HOLIDAY", "99-99", 1000), volume("gone", "MUSIC", "", 2000)};
    state.texts.setText(kTextFolderNotOnVolume, "Not on the drive at %1");
    window.openCatalogue(DisplayPath(catalogue));
    struct Case {
        const char* mirror;
        const char* node;  // right-clicked
        QString expected;
    };
    // The hint in brackets uses what the record holds: label and location for Work, the label
    // alone for Holiday, and no brackets for Loose, which has no record. Music gets a different
    // text, since its volume is already connected.
    const Case cases[] = {
        {"Work", "Work\\plan.txt", "Connect 'Work' (label WORK, blue box, shelf 3)"},
        {"Holiday", "Holiday\\notes.txt", "Connect 'Holiday' (label HOLIDAY)"},
        {"Loose", "Loose\\x", "Connect 'Loose'"},
        {"Music", "Music\\rock", "Not on the drive at " + path("gone")},
    };
    for (const Case& c : cases) {
        window.showMirrorTree(c.mirror, "");
        QMenu* menu = rightClick(c.node);
        ASSERT_TRUE(menu) << c.mirror;
        // A single disabled line takes the place of both opening entries, so the menu informs and
        // offers nothing to start.
        EXPECT_EQ(Entries(menu), QStringList{c.expected + " (disabled)"});
        menu->close();
    }
    // A double click on a file starts nothing.
    const QModelIndex file = treeModel()->find("Loose\\x");
    doubleClick(file);
    EXPECT_TRUE(doubles.processes.started.empty());
}

}  // namespace
}  // namespace vdx
