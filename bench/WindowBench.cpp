// Times what the windows do with large catalogues, under any Qt platform
// (QT_QPA_PLATFORM=offscreen on a machine without a display):
//   vellumdex-window-bench CATALOGUE TREE-CATALOGUE TREE-MIRROR PATTERN
// 1. Open of CATALOGUE through the main window, until the list is painted.
// 2. The tree of TREE-MIRROR in the main window's tree view, root opened.
// 3. A search for PATTERN in the search dialog, hits listed as they come.
// The tree and the search are timed through the core operations and small
// models shown in the real windows' views (Tree1 of the main window, List1
// of Form3), standing in for the windows' own models: views with uniform
// row sizes, the search's list told of new hits at most four times a second.
#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/MirrorListModel.h"
#include "browse/MirrorTree.h"
#include "platform/Platform.h"
#include "search/SearchCatalogue.h"
#include "text/CodePage.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QStandardPaths>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace vdx;

// A mirror tree as an item model: the mirror is the one top-level item.
class TreeModel final : public QAbstractItemModel {
public:
    void setTree(MirrorTree tree)
    {
        beginResetModel();
        m_tree = std::move(tree);
        endResetModel();
    }
    QModelIndex index(int row, int column, const QModelIndex& parent) const override
    {
        if (!parent.isValid())
            return row == 0 && column == 0 ? createIndex(0, 0, quintptr(MirrorTree::kRoot)) : QModelIndex();
        const MirrorTree::NodeId child = m_tree.child(MirrorTree::NodeId(parent.internalId()), size_t(row));
        return child == MirrorTree::kNone ? QModelIndex() : createIndex(row, column, quintptr(child));
    }
    QModelIndex parent(const QModelIndex& index) const override
    {
        const MirrorTree::NodeId node = MirrorTree::NodeId(index.internalId());
        if (!index.isValid() || node == MirrorTree::kRoot)
            return {};
        const MirrorTree::NodeId up = m_tree.parent(node);
        return createIndex(up == MirrorTree::kRoot ? 0 : int(m_tree.row(up)), 0, quintptr(up));
    }
    int rowCount(const QModelIndex& parent) const override
    {
        if (!parent.isValid())
            return m_tree.nodeCount() > 0 ? 1 : 0;
        return int(m_tree.childCount(MirrorTree::NodeId(parent.internalId())));
    }
    int columnCount(const QModelIndex&) const override { return 1; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return DecodeCp1252(m_tree.text(MirrorTree::NodeId(index.internalId())));
    }

private:
    MirrorTree m_tree;
};

// Search hits as a list model that grows as hits come.
class HitsModel final : public QAbstractListModel {
public:
    SearchHits& hits() { return m_hits; }
    void clear()
    {
        beginResetModel();
        m_hits.clear();
        m_shown = 0;
        endResetModel();
    }
    void showNewHits()
    {
        if (m_hits.size() == m_shown)
            return;
        beginInsertRows({}, int(m_shown), int(m_hits.size()) - 1);
        m_shown = m_hits.size();
        endInsertRows();
    }
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(m_shown); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return DecodeCp1252(m_hits.hit(size_t(index.row())));
    }

private:
    SearchHits m_hits;
    size_t m_shown = 0;
};

// Lets queued events run and paints the window now.
void Settle(QWidget* window)
{
    QApplication::processEvents();
    window->repaint();
    QApplication::processEvents();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void Report(const char* what, const std::vector<double>& seconds, const std::string& detail)
{
    std::printf("%-44s %7.3f s  (runs:", what, Median(seconds));
    for (double s : seconds)
        std::printf(" %.3f", s);
    std::printf(")  %s\n", detail.c_str());
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 5) {
        std::fprintf(stderr, "Usage: vellumdex-window-bench CATALOGUE TREE-CATALOGUE TREE-MIRROR PATTERN\n");
        return 2;
    }
    QStandardPaths::setTestModeEnabled(true);  // the user's settings stay untouched
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vellumdex"));
    QApplication::setApplicationName(QStringLiteral("Vellumdex"));
    const QString catalogue = QString::fromLocal8Bit(argv[1]);
    const std::filesystem::path treeCatalogue = argv[2];
    const std::string treeMirror = EncodeCp1252(QString::fromLocal8Bit(argv[3]));
    const std::string pattern = WrapSearchPattern(EncodeCp1252(QString::fromLocal8Bit(argv[4])));
    constexpr int kRuns = 3;

    QtPlatform platform;
    Application program(platform.platform());
    if (!program.startUp())
        return 1;
    MainWindow& window = program.mainWindow();
    window.resize(1024, 700);
    window.show();
    Settle(&window);

    // 1. Open.
    std::vector<double> open;
    QElapsedTimer timer;
    for (int run = 0; run < kRuns; ++run) {
        window.closeCatalogue();
        Settle(&window);
        timer.start();
        window.openCatalogue(catalogue);
        Settle(&window);
        open.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    Report("Open, 2,000,000 entries (MainWindow)", open,
           std::to_string(window.mirrorList().count()) + " mirrors listed");

    // 2. The tree of one mirror in the main window's tree view.
    auto* treeView = window.findChild<QTreeView*>(QStringLiteral("Tree1"));
    TreeModel treeModel;
    treeView->setUniformRowHeights(true);
    treeView->setModel(&treeModel);
    std::vector<double> tree;
    size_t nodes = 0;
    for (int run = 0; run < kRuns; ++run) {
        treeModel.setTree(MirrorTree());
        Settle(&window);
        timer.start();
        Expected<MirrorTree> built = BuildMirrorTree(treeCatalogue, treeMirror);
        if (!built)
            return 1;
        nodes = built->nodeCount();
        treeModel.setTree(std::move(*built));
        treeView->expand(treeModel.index(0, 0, {}));  // the root opened one level
        Settle(&window);
        tree.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    Report("Tree of a 1,000,000-entry mirror (Tree1)", tree, std::to_string(nodes) + " nodes");

    // 3. A search listing its hits in the search dialog.
    QWidget* dialog = program.window(3);
    auto* list = dialog->findChild<QListView*>(QStringLiteral("List1"));
    HitsModel hitsModel;
    list->setUniformItemSizes(true);
    list->setModel(&hitsModel);
    dialog->show();
    std::vector<double> search;
    for (int run = 0; run < kRuns; ++run) {
        hitsModel.clear();
        Settle(dialog);
        timer.start();
        SearchHooks hooks;
        hooks.letEventQueueRun = [] { QApplication::processEvents(); };
        // The list grows four times a second: laying out half a million rows
        // at each of fifty headers would cost more than the search.
        QElapsedTimer sinceShown;
        sinceShown.start();
        hooks.hitsAdded = [&] {
            if (sinceShown.elapsed() >= 250) {
                hitsModel.showNewHits();
                sinceShown.restart();
            }
        };
        Expected<bool> searched = SearchCatalogue(catalogue.toStdString(), pattern, hooks, hitsModel.hits());
        if (!searched)
            return 1;
        hitsModel.showNewHits();
        Settle(dialog);
        search.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    Report("Search listing its hits (Form3 List1)", search,
           std::to_string(hitsModel.rowCount({})) + " hits for " + pattern);
    return 0;
}
