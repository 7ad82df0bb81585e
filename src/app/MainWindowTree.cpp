// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/MainWindow.h"

#include "browse/MirrorTree.h"
#include "browse/MirrorTreeModel.h"
#include "common/AppState.h"
#include "lang/MessageText.h"
#include "lang/TextIds.h"
#include "platform/BusyPointer.h"
#include "text/NumberText.h"

#include <QItemSelectionModel>
#include <QTreeView>

#include <chrono>
#include <optional>

namespace vdx {

void MainWindow::showMirrorTree(const std::string& mirrorName, const std::string& selectKey,
                                const std::string& selectOriginal)
{
    // Nothing to read: an empty path would only give an error about it.
    if (!m_state.catalogueOpen())
        return;
    const auto start = std::chrono::steady_clock::now();
    // The old tree goes first, so two big trees never share the memory.
    clearTree();
    m_treeMirror = mirrorName;
    std::optional<Error> unreadable;
    // The records a scan just wrote may be newer than the drive watch's.
    refreshChangedRecords();
    const auto record = m_records.find(mirrorName);
    const MirrorRecord* recorded = record == m_records.end() ? nullptr : &record->second;
    size_t damagedNames = recorded ? recorded->malformedNames : 0;
    {
        BusyPointer busy;
        // Reads the file on a handle of its own, so a running search that
        // holds it open reads on undisturbed.
        size_t unmet = 0;
        Expected<MirrorTree> built =
            BuildMirrorTree(m_state.currentCatalogue, mirrorName,
                            recorded ? &recorded->originalNames : nullptr, &unmet, TreeTimes::Read);
        damagedNames += unmet;
        if (built) {
            m_treeModel->setTree(std::move(*built));
        } else {
            unreadable = built.error();
            m_treeModel->setTree(MirrorTree(mirrorName));
        }

        const QModelIndex firstChild = m_treeModel->index(0, 0, m_treeModel->rootIndex());
        if (firstChild.isValid())
            bringIntoView(firstChild);

        if (!selectKey.empty()) {
            const QModelIndex selected = m_treeModel->find(selectKey, selectOriginal);
            if (selected.isValid()) {
                m_tree->selectionModel()->setCurrentIndex(selected, QItemSelectionModel::ClearAndSelect);
                bringIntoView(selected);
            }
            raise();
            activateWindow();
        }
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    setStatusLine(text(kTextStatusStart) + text(kTextStatusTreeShown) +
                  ElapsedSecondsText(elapsed.count(), NumberLocale::System().decimalSeparator) + " s");
    if (damagedNames > 0)
        setStatusLine(
            TextWithArgument(m_state.texts, kTextOriginalNamesDamaged, QString::number(damagedNames)));
    if (unreadable)
        inform(MessageWithDetail(m_state.texts, kTextCatalogueUnreadable, unreadable->message));
}

// EnsureVisible: every folder above the node is opened, from the root down,
// and the tree scrolls to it.
void MainWindow::bringIntoView(const QModelIndex& node)
{
    std::vector<QModelIndex> ancestors;
    for (QModelIndex at = node.parent(); at.isValid(); at = at.parent())
        ancestors.push_back(at);
    for (auto at = ancestors.rbegin(); at != ancestors.rend(); ++at)
        m_tree->expand(*at);
    m_tree->scrollTo(node);
}

}  // namespace vdx
