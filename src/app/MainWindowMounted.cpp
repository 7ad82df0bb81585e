// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/MainWindow.h"

#include "catalogue/CatalogueStore.h"

#include "browse/EntryOnDisk.h"
#include "browse/MirrorTreeModel.h"
#include "catalogue/MirrorListModel.h"
#include "catalogue/MountedMirrorMarks.h"
#include "catalogue/MountedMirrors.h"
#include "common/AppState.h"
#include "lang/MessageText.h"
#include "lang/TextIds.h"
#include "platform/NativePath.h"
#include "text/CodePage.h"

#include <QAction>
#include <QDateTime>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QTimer>
#include <QTreeView>

#include <chrono>
#include <map>

namespace vdx {

namespace {

// Volumes come and go at the pace of a hand plugging a cable.
constexpr std::chrono::milliseconds kDriveWatchInterval = std::chrono::seconds(3);

// What tells whether the marks may have changed: the free space, which
// changes all the time, is left out.
std::vector<QStringList> VolumesSeen(const std::vector<Drive>& drives)
{
    // The order of the drives is kept, so the same volumes listed in another order count as a
    // change. That costs one more marking and nothing else.
    std::vector<QStringList> seen;
    for (const Drive& drive : drives)
        if (drive.kind == DriveKind::Volume)
            seen.push_back({drive.volume.mountPoint, drive.volume.uuid, drive.volume.label,
                            QString::number(drive.volume.totalBytes)});
    return seen;
}

}  // namespace

// Only sets things up; the timer does not run until startDriveWatch. The list, the tree and
// m_mirrorList must exist before this.
void MainWindow::createDriveWatch()
{
    // The list view shows this model, which is built on m_mirrorList, so marks can change without
    // touching the names. The callback reads m_state.texts at each call and so follows a change of
    // the texts.
    m_marks = new MountedMirrorMarks(
        *m_mirrorList,
        [this](const QString& mountPoint) {
            return TextWithArgument(m_state.texts, kTextConnectedAt, mountPoint);
        },
        this);
    m_list->setModel(m_marks);

    m_driveWatch = new QTimer(this);
    m_driveWatch->setObjectName(QStringLiteral("DriveWatch"));
    m_driveWatch->setInterval(kDriveWatchInterval);
    connect(m_driveWatch, &QTimer::timeout, this, &MainWindow::checkMountedVolumes);

    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tree, &QTreeView::customContextMenuRequested, this, &MainWindow::showTreeMenu);
    // Folders keep opening on a double click, as the view does by itself.
    connect(m_tree, &QTreeView::doubleClicked, this, [this](const QModelIndex& node) {
        // A file whose mirror is not mounted now is left alone: the double click does nothing.
        if (node.data(MirrorTreeModel::PictureRole).toInt() == int(MirrorTree::Picture::File) &&
            !shownMirrorRootNow().isEmpty())
            openTreeEntry(node, false);
    });
}

void MainWindow::startDriveWatch()
{
    // Marks at once, as the timer's first tick comes only after a full interval.
    refreshMountedMarks();
    m_driveWatch->start();
}

// Forgets everything learned about the catalogue, so that no mark outlives it and the next start
// compares with nothing old.
void MainWindow::stopDriveWatch()
{
    m_driveWatch->stop();
    m_records.clear();
    m_recordsStamp.clear();
    m_volumesSeen.clear();
    m_marks->setMarks({});
}

void MainWindow::refreshMountedMarks()
{
    if (!m_state.catalogueOpen())
        return;
    // The stamp is taken before the records are read. If they are rewritten in between, the older
    // stamp is kept and the next check reads them again; the other way round, that change would be
    // missed.
    m_recordsStamp = RecordsStamp(m_state.currentCatalogue);
    // A companion file that cannot be read marks nothing; it never keeps
    // the catalogue from being used.
    LoadedRecords loaded = LoadMirrorRecords(m_state.currentCatalogue);
    m_records = loaded.problem ? MirrorRecords() : std::move(loaded.records);
    const std::vector<Drive> drives = m_platform.drives.drives();
    // Remembers the volumes these marks were made from, for checkMountedVolumes to compare with.
    m_volumesSeen = VolumesSeen(drives);
    markMountedMirrors(drives);
}

// Lets a caller that is about to use m_records have them current without waiting for the next
// tick; showMirrorTree does so.
void MainWindow::refreshChangedRecords()
{
    if (m_state.catalogueOpen() && RecordsStamp(m_state.currentCatalogue) != m_recordsStamp)
        refreshMountedMarks();
}

void MainWindow::checkMountedVolumes()
{
    if (!m_state.catalogueOpen())
        return;
    // Changed records mean a full refresh, which looks at the drives as well. Otherwise the drives
    // alone are compared, and the marks are left as they are when nothing differs.
    if (RecordsStamp(m_state.currentCatalogue) != m_recordsStamp) {
        refreshMountedMarks();
        return;
    }
    const std::vector<Drive> drives = m_platform.drives.drives();
    std::vector<QStringList> seen = VolumesSeen(drives);
    if (seen == m_volumesSeen)
        return;
    m_volumesSeen = std::move(seen);
    markMountedMirrors(drives);
}

void MainWindow::markMountedMirrors(const std::vector<Drive>& drives)
{
    // Without records the map stays empty, and setting it removes the earlier marks. If a name
    // comes up twice, emplace keeps the first mount point.
    std::map<std::string, QString> marks;
    if (!m_records.empty())
        for (MountedMirror& mounted : MountedMirrors(m_mirrorList->names(), m_records, drives))
            marks.emplace(std::move(mounted.name), std::move(mounted.mountPoint));
    m_marks->setMarks(std::move(marks));
}

// Empty when no tree is shown or its mirror has no record. The drives are asked afresh instead of
// relying on the last tick, which may be seconds old.
QString MainWindow::shownMirrorRootNow() const
{
    const auto record = m_records.find(m_treeMirror);
    if (!m_treeModel->hasTree() || record == m_records.end())
        return {};
    return MirrorRootNow(record->second, m_platform.drives.drives());
}

// "Connect 'NAME' (label LABEL, LOCATION)", without the parts not known.
QString MainWindow::connectMirrorText() const
{
    QStringList known;
    if (const auto record = m_records.find(m_treeMirror); record != m_records.end()) {
        if (!record->second.volumeLabel.isEmpty())
            known.push_back(TextWithArgument(m_state.texts, kTextConnectLabel, record->second.volumeLabel));
        if (!record->second.location.isEmpty())
            known.push_back(record->second.location);
    }
    // The name is held as code-page bytes and has to be decoded for display. With both parts known
    // the ending is " (A, B)"; with neither there are no brackets.
    QString text = TextWithArgument(m_state.texts, kTextConnectMirror, DecodeCp1252(m_treeMirror));
    if (!known.isEmpty())
        text += QStringLiteral(" (") + known.join(QStringLiteral(", ")) + QLatin1Char(')');
    return text;
}

void MainWindow::showTreeMenu(const QPoint& viewportPosition)
{
    const QModelIndex node = m_tree->indexAt(viewportPosition);
    if (!node.isValid())
        return;
    // The menu acts on the node clicked, as a file manager's does.
    m_tree->selectionModel()->setCurrentIndex(node, QItemSelectionModel::ClearAndSelect);

    // The menu deletes itself on closing, so this relies on m_treeMenu being null by then. A menu
    // still open is replaced.
    delete m_treeMenu;
    m_treeMenu = new QMenu(this);
    m_treeMenu->setObjectName(QStringLiteral("TreeMenu"));
    m_treeMenu->setAttribute(Qt::WA_DeleteOnClose);
    const auto record = m_records.find(m_treeMirror);
    // One list of drives answers both questions below, so the volume and the folder are judged at
    // the same moment.
    const std::vector<Drive> drives = m_platform.drives.drives();
    const bool recorded = record != m_records.end();
    const std::optional<VolumeFacts> volume =
        recorded ? MountedVolumeOf(record->second, drives) : std::nullopt;
    if (!recorded || MirrorRootNow(record->second, drives).isEmpty()) {
        // Says which drive to connect, or, when it is here, that the
        // folder that was scanned is not on it.
        const QString absent = volume
            ? TextWithArgument(m_state.texts, kTextFolderNotOnVolume, volume->mountPoint)
            : connectMirrorText();
        // Disabled, because it is only a message in the menu's place.
        m_treeMenu->addAction(absent)->setEnabled(false);
    } else {
        // The menu stays open after this method returns, and the tree may change meanwhile. A
        // persistent index follows its node or turns invalid, which openTreeEntry checks.
        const QPersistentModelIndex entry(node);
        QAction* open = m_treeMenu->addAction(DecodeCp1252(text(kTextOpenEntry)));
        connect(open, &QAction::triggered, this, [this, entry] { openTreeEntry(entry, false); });
        QAction* folder = m_treeMenu->addAction(DecodeCp1252(text(kTextOpenContainingFolder)));
        connect(folder, &QAction::triggered, this, [this, entry] { openTreeEntry(entry, true); });
        // What holds the mirror's root is no part of the mirror.
        folder->setEnabled(node.parent().isValid());
    }
    m_treeMenu->popup(m_tree->viewport()->mapToGlobal(viewportPosition));
}

void MainWindow::openTreeEntry(const QModelIndex& node, bool containingFolder)
{
    // The root has no parent, so asking for its containing folder gives an invalid index and ends
    // below.
    const QModelIndex target = containingFolder ? node.parent() : node;
    // Looked up again here, since the drive may have gone while the menu was open.
    const QString rootNow = shownMirrorRootNow();
    if (!target.isValid() || rootNow.isEmpty())
        return;
    const std::string inMirror = m_treeModel->pathInMirror(target);
    const QString path = PathOnDiskNow(rootNow, inMirror);
    // PathOnDiskNow gives an empty path for a name it refuses; the message then shows the recorded
    // path instead.
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        // A name the code page could not hold was recorded with "?".
        inform(TextWithArgument(m_state.texts, kTextEntryNotThere,
                                path.isEmpty() ? DecodeCp1252(inMirror) : path));
        return;
    }
    // The outcome may arrive after the window is destroyed. The QPointer is null by then and the
    // callback returns.
    QPointer<MainWindow> alive(this);
    m_platform.processes.start(
        QStringLiteral("xdg-open"), {path}, [alive, path](ProcessStarter::Outcome outcome) {
            if (!alive || outcome == ProcessStarter::Outcome::Started)
                return;
            alive->setStatusLine(DecodeCp1252(alive->text(kTextStatusStart)) +
                                 TextWithArgument(alive->m_state.texts,
                                                  outcome == ProcessStarter::Outcome::CannotStart
                                                      ? kTextOpenerMissing
                                                      : kTextOpenerFailed,
                                                  path));
        });
}

}  // namespace vdx
