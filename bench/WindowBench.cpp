// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Times what the windows do with large catalogues, under any Qt platform
// (QT_QPA_PLATFORM=offscreen on a machine without a display):
//   vellumdex-window-bench CATALOGUE TREE-CATALOGUE TREE-MIRROR PATTERN
// 1. Open of CATALOGUE through the main window, until the list is painted.
// 2. ShowMirrorTree of TREE-MIRROR (in TREE-CATALOGUE) in the main window.
// 3. A search for PATTERN in the search dialog, hits listed as they come.
// Each is timed until the window has painted the result.
#include "app/Application.h"
#include "app/MainWindow.h"
#include "browse/MirrorTree.h"
#include "catalogue/MirrorListModel.h"
#include "platform/Platform.h"
#include "search/SearchDialog.h"
#include "search/SearchHitsModel.h"
#include "text/CodePage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace vdx;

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

}  // namespace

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

    // 2. The search dialog listing its hits, in the catalogue just opened.
    auto* dialog = program.window<SearchDialog>();
    dialog->findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QString::fromLocal8Bit(argv[4]));
    dialog->show();
    std::vector<double> search;
    for (int run = 0; run < kRuns; ++run) {
        dialog->hits().clear();
        Settle(dialog);
        timer.start();
        dialog->search();
        Settle(dialog);
        search.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    Report("Search listing its hits (Form3 List1)", search,
           std::to_string(dialog->hits().rowCount()) + " hits for " + pattern);
    dialog->hide();

    // 3. ShowMirrorTree of a large mirror.
    window.openCatalogue(QString::fromLocal8Bit(argv[2]));
    Settle(&window);
    std::vector<double> tree;
    for (int run = 0; run < kRuns; ++run) {
        window.clearTree();
        Settle(&window);
        timer.start();
        window.showMirrorTree(treeMirror, std::string());
        Settle(&window);
        tree.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    Expected<MirrorTree> built = BuildMirrorTree(treeCatalogue, treeMirror);
    Report("ShowMirrorTree, one mirror (Tree1)", tree,
           built ? std::to_string(built->nodeCount()) + " nodes" : built.error().message);

    // 4. Every folder of that tree opened: all siblings put in order.
    std::vector<double> ordered;
    for (int run = 0; run < kRuns && built; ++run) {
        Expected<MirrorTree> fresh = BuildMirrorTree(treeCatalogue, treeMirror);
        timer.start();
        size_t rows = 0;
        for (MirrorTree::NodeId node = 1; node < fresh->nodeCount(); ++node)
            rows += fresh->row(node);
        ordered.push_back(double(timer.nsecsElapsed()) / 1e9);
        if (rows == 0)
            std::printf("(no rows)\n");
    }
    if (built)
        Report("Every folder of that mirror in order", ordered,
               std::to_string(built->nodeCount()) + " nodes, folders first, user's collation");

    // 5. One folder of a million files, in order when first opened.
    constexpr int kFiles = 1000000;
    std::vector<double> bigFolder;
    for (int run = 0; run < kRuns; ++run) {
        MirrorTree big("Big");
        std::string path;
        for (int i = 0; i < kFiles; ++i) {
            // Names in no order, mixed case.
            const uint64_t scrambled = (uint64_t(i) * 0x9E3779B97F4A7C15ull) >> 40;
            path = ":\\folder\\";
            path += (scrambled & 1) ? "Track " : "track ";
            path += std::to_string(scrambled) + ".mp3";
            big.addEntryPath(path);
        }
        const MirrorTree::NodeId folder = big.child(MirrorTree::kRoot, 0);
        timer.start();
        const MirrorTree::NodeId first = big.child(folder, 0);
        bigFolder.push_back(double(timer.nsecsElapsed()) / 1e9);
        if (first == MirrorTree::kNone)
            std::printf("(no child)\n");
    }
    Report("One folder of 1,000,000 files in order", bigFolder, "first opening of the folder");
    return 0;
}
