// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "catalogue/MirrorRecords.h"
#include "platform/DesignedForm.h"
#include "platform/Platform.h"
#include "search/MirrorScope.h"
#include "search/SearchCatalogue.h"

#include <QPointer>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QAction;
class QMenu;
class QTreeView;
class QPushButton;
class QRadioButton;

namespace vdx {

struct AppState;
class SearchHitsModel;

// What the search dialog asks of the main window. Texts are code-page bytes.
struct SearchDialogHooks {
    // The main window's mirror list as it is at this moment.
    std::function<std::vector<MirrorListItem>()> mirrorList;
    // ShowMirrorTree with a mirror name, the key of the node to select and
    // its entry's original path ("folder/name", UTF-8; empty when it has
    // none), which tells apart entries stored alike.
    std::function<void(const std::string& mirrorName, const std::string& nodeKey,
                       const std::string& original)>
        showMirrorTree;
};

// Form3: the search dialog. It searches the open catalogue for entries
// whose paths match a pattern, in every mirror or in those selected in the
// main window, lists the hits and shows a hit's place in the tree.
class SearchDialog final : public DesignedForm {
    Q_OBJECT

public:
    SearchDialog(AppState& state, Platform platform, QWidget* parent = nullptr);
    ~SearchDialog() override;

    static constexpr FormNumber kForm = FormNumber::Search;
    static FormDesign Design();

    void setHooks(SearchDialogHooks hooks);

    // SearchCatalogue, as a click on Command1 runs it.
    void search();
    bool searching() const { return m_searching; }
    SearchHitsModel& hits() { return *m_hits; }
    // Empties the hit list and its count: the catalogue they came from is
    // no longer the open one.
    void forgetHits();

    // Set while the dialog has gone behind the main window to show a hit.
    bool behindOwner() const { return m_behindOwner; }
    // Makes it a dialog kept above the main window again, before the search
    // command shows it.
    void returnAboveOwner();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Reads the catalogue into the hit list; a failure's message.
    // typed: the wrapped pattern as typed, for names the code page lacks.
    std::optional<QString> readCatalogue(const std::string& pattern, const SizeBounds& sizes,
                                         const QString& typed = {});
    // The size boxes in the chosen unit, empty ones unbounded; nothing,
    // after saying why, when a box holds no size or the bounds cross.
    std::optional<SizeBounds> typedSizeBounds();
    void fillSizeUnits();
    void showSearching(bool searching);
    void showDoubleClickedHit();
    // The number of hits and their total size.
    void showCount();
    void showHitMenu(const QPoint& viewportPosition);
    // The selected hits as lines "mirror<TAB>path<TAB>bytes" on the clipboard.
    void copySelectedHits();
    // Moves out of the way of the main window's tree: beside the main
    // window, or behind it where the screen has no room.
    void stepAsideFromOwner();
    void layOut();

    AppState& m_state;
    Platform m_platform;
    SearchDialogHooks m_hooks;
    SearchHitsModel* m_hits = nullptr;
    OriginalNamesCache m_originals;
    bool m_searching = false;
    bool m_behindOwner = false;
    Qt::WindowFlags m_flagsAboveOwner;
    QPointer<QWidget> m_focusBackTo;

    QGroupBox* m_searchFrame = nullptr;
    QLineEdit* m_pattern = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_ok = nullptr;
    QRadioButton* m_allMirrors = nullptr;
    QRadioButton* m_selectedMirrors = nullptr;
    QLabel* m_count = nullptr;
    QTreeView* m_list = nullptr;
    QLineEdit* m_atLeast = nullptr;
    QLineEdit* m_atMost = nullptr;
    QComboBox* m_sizeUnit = nullptr;
    QAction* m_copy = nullptr;
    QMenu* m_hitMenu = nullptr;
};

}  // namespace vdx
