// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "app/MainWindowGeometry.h"
#include "catalogue/MirrorRecords.h"
#include "lang/TextIds.h"
#include "platform/Platform.h"
#include "search/MirrorScope.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QFrame;
class QLineEdit;
class QListView;
class QMenu;
class QModelIndex;
class QMouseEvent;
class QPoint;
class QTimer;
class QTreeView;

namespace vdx {

struct AppState;
struct MirrorListItem;
class MirrorListModel;
class MirrorTreeModel;
class MountedMirrorMarks;

// Where the parts of the program that bring their own windows plug into the
// main window. Texts are code-page bytes. An empty hook does nothing.
struct MainWindowHooks {
    // The start-up language load, with a path relative to the program
    // folder written with "\", such as "language\English.lng".
    std::function<void(const std::string& relativePath)> loadStartupLanguage;
    // A double click on a mirror name, or Enter on it.
    std::function<void(const std::string& mirrorName)> showMirrorTree;
    // New, Open or Close replaced the open catalogue: what other windows
    // show of the one before (search hits) is no longer true.
    std::function<void()> catalogueReplaced;
    // The menu commands that show a window, once their precondition holds.
    std::function<void()> showNewMirrorWizard;  // Form5, modal
    std::function<void()> showListExport;  // Form8, modeless
    std::function<void()> showConverter;  // Form7, modal
    std::function<void()> showStatistics;  // Form9, modal
    // The record, note and location of the list's current mirror.
    std::function<void(const std::string& mirrorName)> showMirrorInformation;  // Form11, modal
    std::function<void()> showSearch;  // Form3, modeless
    std::function<void()> showDuplicates;  // Form12, modeless
    // The two mirrors selected in the list, compared.
    std::function<void()> showComparison;  // Form13, modeless
    std::function<void()> showSettings;  // Form6, modal
    std::function<void()> showHelp;
    std::function<void()> showAbout;  // Form2, modal
    // Men18 on the list's current entry (code-page bytes).
    std::function<void(const std::string& mirrorName)> updateMirror;  // Form11, modal
};

// Calls a hook when it is set.
template<class Hook, class... Args>
void CallHook(const Hook& hook, Args&&... args)
{
    if (hook)
        hook(std::forward<Args>(args)...);
}

// Form1: the mirror list, the splitter, the tree of one mirror, the status
// line and the menus that start every command. Language files address its
// widgets and menu entries by object name (List1, Image1, Tree1, Text1,
// Men0 to Men20).
class MainWindow final : public QMainWindow {
    Q_OBJECT

public:
    MainWindow(AppState& state, Platform platform, QWidget* parent = nullptr);
    ~MainWindow() override;

    void setHooks(MainWindowHooks hooks);

    // Program folder, remembered language, base caption, the list's tool
    // tip and the status line. Runs once, before the window is shown.
    void startUp();

    // The catalogue commands of the File menu.
    void newCatalogue();
    void openCatalogueFromDialog();
    void closeCatalogue();
    // Men7: removes the mirror of the list's current entry after asking.
    // The list has a current entry only once the user chose one (a click,
    // the keyboard, a right click) or a scan added a name; Open, New, Close
    // and a removal leave none.
    void removeCurrentMirror();
    // Men17: the information of the list's current mirror, chosen as for
    // a removal.
    void showCurrentMirrorInformation();
    // Men18: updates the mirror of the list's current entry from its folder.
    void updateCurrentMirror();
    // Open without the dialog, as for the program's first argument.
    void openCatalogue(const QString& path);

    // Ends the program at once, whatever other windows are open.
    void endProgram();
    // Set once the program has ended; start-up may end it before the
    // event loop runs.
    bool programEnded() const;

    // ShowMirrorTree: fills Tree1 with the mirror of that name from the open
    // catalogue, opens the root one level, and when a key is given selects
    // that node, brings it into view and gives this window the focus. The
    // status line reports the time taken. Texts are code-page bytes.
    void showMirrorTree(const std::string& mirrorName, const std::string& selectKey,
                        const std::string& selectOriginal = {});

    // For the commands that keep the list, the tree and the status line in
    // step with the catalogue.
    MirrorListModel& mirrorList() { return *m_mirrorList; }
    std::optional<int> currentMirrorRow() const;
    // Adds the name a scan just added to the catalogue and makes it the
    // current entry. Code-page bytes.
    void listScannedMirror(std::string name);
    // The list as the scope rule sees it now: names in list order, each
    // with its selected flag.
    std::vector<MirrorListItem> mirrorListItems() const;
    void clearTree();
    void setStatusLine(const std::string& text);
    void setStatusLine(const QString& text);
    // The mirror list's tool tip: text 14 of the current language.
    void showListTip();
    QString caption() const;
    void setCaption(const QString& caption);

    // Reads the open catalogue's mirror records afresh and marks the
    // mirrors whose volume is mounted now.
    void refreshMountedMarks();
    // Reads the records again when the companion file changed since.
    void refreshChangedRecords();
    // What the drive watch does every few seconds while a catalogue is
    // open: redoes the marks only when the volumes or the records changed.
    void checkMountedVolumes();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // MainWindow.cpp
    void createControls();
    const std::string& text(TextId index) const;
    void inform(const QString& message);
    void showNoCatalogue();
    // The name of the list's current entry; without one, says noneChosen
    // and gives nothing. Nothing either without an open catalogue.
    std::optional<std::string> chosenMirror(TextId noneChosen);
    // Empties the list and the tree, and tells the other windows.
    void forgetShownCatalogue();
    void showCatalogueCaption();
    void showCurrentMirrorTree();
    // A right click on the list: the entry under the pointer becomes the
    // current entry; below the entries, nothing is current or selected.
    void chooseEntryAt(const QPoint& viewportPosition);

    // MainWindowMenus.cpp
    void createMenus();
    void connectMenuCommands();

    // MainWindowTree.cpp
    void bringIntoView(const QModelIndex& node);

    // MainWindowMounted.cpp
    void createDriveWatch();
    void startDriveWatch();
    void stopDriveWatch();
    void markMountedMirrors(const std::vector<Drive>& drives);
    void showTreeMenu(const QPoint& viewportPosition);
    // Opens the entry, or the folder that holds it, through the desktop's
    // handler; says so instead when it is not on disk.
    void openTreeEntry(const QModelIndex& node, bool containingFolder);
    // The folder the shown mirror was scanned from, where it is now; empty
    // when its volume is not here.
    QString shownMirrorRootNow() const;
    QString connectMirrorText() const;

    // MainWindowLayout.cpp
    WindowExtent extent() const;
    void layOutControls();
    void applyGeometry();
    void handleMouseMove(QObject* watched, const QMouseEvent& event);
    double xInTwips(const QWidget* control, const QWidget* receiver, const QMouseEvent& event) const;

    AppState& m_state;
    Platform m_platform;
    MainWindowHooks m_hooks;
    MainWindowGeometry m_geometry;

    MirrorListModel* m_mirrorList = nullptr;
    MirrorTreeModel* m_treeModel = nullptr;
    QListView* m_list = nullptr;
    QFrame* m_splitter = nullptr;
    QTreeView* m_tree = nullptr;
    QLineEdit* m_status = nullptr;
    QMenu* m_toolsMenu = nullptr;
    bool m_shownBefore = false;

    // Which mirrors are here: the list's marks and the tree's Open.
    MountedMirrorMarks* m_marks = nullptr;
    QTimer* m_driveWatch = nullptr;
    MirrorRecords m_records;
    std::string m_recordsStamp;  // RecordsStamp of the catalogue when its records were read
    std::vector<QStringList> m_volumesSeen;  // what identifies each, at the last check
    std::string m_treeMirror;  // the name of the mirror in the tree
    QPointer<QMenu> m_treeMenu;
};

}  // namespace vdx
