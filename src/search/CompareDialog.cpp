// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "search/CompareDialog.h"

#include "catalogue/MirrorRecords.h"
#include "common/AppState.h"
#include "lang/MessageText.h"
#include "lang/TextIds.h"
#include "platform/BusyPointer.h"
#include "reports/CatalogueInfo.h"
#include "search/AsidePlacement.h"
#include "text/ByteSize.h"
#include "text/CodePage.h"

#include <QAbstractListModel>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

#include <utility>

namespace vdx {

namespace {

// Shows how two mirrors differ and leads from a row to the file's node in the main window's tree.
// start takes the two names from the mirror list, compare builds the comparison and hands it to
// the model, and showRow turns a row back into a mirror and a node key. The model borrows
// m_comparison, so it is emptied before that object is replaced. Names and paths stay code-page
// bytes until they are shown, and a size field that does not read as a number is shown as it
// stands.
QString ReadableSize(std::string_view field)
{
    int64_t bytes = 0;
    return ReadEntrySize(field, bytes) ? ByteSizeText(uint64_t(bytes)) : DecodeCp1252(field);
}

// "~  \folder\name  1.5 MB → 1.6 MB": the mark, the path within the
// mirrors and the sizes people read.
QString ReadableLine(const MirrorDifference& difference, QString path)
{
    // Indexed by the numeric value of the kind, so the order must follow the enumeration: OnlyInA,
    // OnlyInB, Resized.
    static constexpr char kMarks[] = {'<', '>', '~'};
    // Stored paths begin with ":", which is dropped for display: ":\docs\a.txt" is shown as
    // "\docs\a.txt".
    if (path.startsWith(QLatin1Char(':')))
        path.remove(0, 1);
    QString line =
        QLatin1Char(kMarks[int(difference.kind)]) + QStringLiteral("  ") + path + QStringLiteral("  ");
    switch (difference.kind) {
    case DifferenceKind::OnlyInA:
        return line + ReadableSize(difference.sizeA);
    case DifferenceKind::OnlyInB:
        return line + ReadableSize(difference.sizeB);
    case DifferenceKind::Resized:
        break;
    }
    return line + ReadableSize(difference.sizeA) + QStringLiteral(" → ") + ReadableSize(difference.sizeB);
}

}  // namespace

// The rows of a comparison, made only for the rows shown.
class DifferencesModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // originalsA and originalsB: the two mirrors' original names, shown
    // for the paths that have them.
    void show(const MirrorComparison* comparison, OriginalsByPath originalsA = {},
              OriginalsByPath originalsB = {})
    {
        // data reads the comparison and both sets of original names together, so all three change
        // within one reset. The comparison is borrowed; called with null alone, this clears the
        // original names too.
        beginResetModel();
        m_comparison = comparison;
        m_originalsA = std::move(originalsA);
        m_originalsB = std::move(originalsB);
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() || !m_comparison ? 0 : int(m_comparison->size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // Checked before the role, since each answer below reads the comparison.
        if (!m_comparison || index.row() < 0 || size_t(index.row()) >= m_comparison->size())
            return {};
        const MirrorDifference difference = m_comparison->difference(size_t(index.row()));
        // A file found only in the second mirror has its original name there. The other kinds,
        // Resized among them, go by the first mirror, the same side showRow opens.
        const OriginalsByPath& originals =
            difference.kind == DifferenceKind::OnlyInB ? m_originalsB : m_originalsA;
        if (role == Qt::DisplayRole)
            return ReadableLine(difference, originals.shown(difference.path));
        if (role != Qt::ToolTipRole)
            return {};
        // The exact sizes, as the terminal tool prints the line, and the
        // stored form of an original name.
        QString tip = DecodeCp1252(DifferenceLine(difference));
        // The second line of the tip appears only where the row shows an original name, so that
        // the stored form can still be seen.
        if (m_texts && originals.has(difference.path))
            tip += QLatin1Char('\n') +
                TextWithArgument(*m_texts, kTextStoredNameTip, DecodeCp1252(difference.path));
        return tip;
    }

    // The table is borrowed and has to outlive its use here. While it is null, tips leave out the
    // stored name.
    void setTexts(const TextTable* texts) { m_texts = texts; }

private:
    const MirrorComparison* m_comparison = nullptr;
    OriginalsByPath m_originalsA;
    OriginalsByPath m_originalsB;
    const TextTable* m_texts = nullptr;
};

// The designed places in twips, one control per line.
// clang-format off
FormDesign CompareDialog::Design()
{
    // The names here are what the constructor looks the controls up by. Command1 is the default
    // button, which is why eventFilter has to catch Enter on the list.
    return {kForm, "Jämför speglingar", 7335, 5280, false, {
        {ControlKind::Label, "Label1", "", {120, 120, 7095, 255}, ""},
        {ControlKind::CheckBox, "Check1", "", {120, 480, 7095, 255}, "Para ihop filer efter namn och storlek, var de än ligger"},
        {ControlKind::Label, "Label2", "", {120, 840, 7095, 255}, ""},
        {ControlKind::ListBox, "List1", "", {120, 1200, 7095, 3360}, ""},
        {ControlKind::Button, "Command1", "", {6000, 4740, 1215, 375}, "Stäng", kDefaultButton},
    }};
}
// clang-format on

CompareDialog::CompareDialog(AppState& state, Platform platform, QWidget* parent)
    : DesignedForm(Design(), parent), m_state(state), m_platform(platform)
{
    m_mirrors = control<QLabel>("Label1");
    m_byName = control<QCheckBox>("Check1");
    m_counts = control<QLabel>("Label2");
    m_list = control<QListView>("List1");
    m_model = new DifferencesModel(this);
    m_list->setModel(m_model);
    // Lets the view take one row's size for all of them, so laying out a long list does not call
    // for the text of every row.
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Two filters are needed: key presses go to the list, mouse events to its viewport.
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    // Before the first successful start, and after forget, no mirror is chosen, so a toggle
    // changes nothing but the mode of the next comparison.
    connect(m_byName, &QCheckBox::toggled, this, [this] {
        if (!m_mirrorA.empty())
            compare();
    });
    auto* close = control<QPushButton>("Command1");
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    setCloseButton(close);
}

CompareDialog::~CompareDialog() = default;

void CompareDialog::setHooks(CompareDialogHooks hooks)
{
    m_hooks = std::move(hooks);
}

// Without a mirrorList hook nothing counts as chosen, which ends in the same message as a wrong
// selection.
bool CompareDialog::start()
{
    std::vector<std::string> chosen;
    if (m_hooks.mirrorList)
        for (const MirrorListItem& item : m_hooks.mirrorList())
            if (item.selected)
                chosen.push_back(item.name);
    // Three selected mirrors are refused rather than cut down to two. The return comes before any
    // member changes, so an earlier comparison stays as it was.
    if (chosen.size() != 2) {
        m_platform.messages.inform(parentWidget(), DisplayText(m_state.texts, kTextCompareNeedsTwo));
        return false;
    }
    m_mirrorA = chosen[0];
    m_mirrorB = chosen[1];
    m_mirrors->setText(TextWithArgument(m_state.texts, kTextCompareMirrors, DecodeCp1252(m_mirrorA))
                           .replace(QStringLiteral("%2"), DecodeCp1252(m_mirrorB)));
    return compare();
}

// Serves both start and the check box. The records are loaded anew each time, so original names
// match the catalogue as it is now.
bool CompareDialog::compare()
{
    // Emptied first, because m_comparison is replaced below or cleared by forget.
    m_model->show(nullptr);
    const MirrorRecords records = LoadMirrorRecords(m_state.currentCatalogue).records;
    // The busy pointer covers indexing the names and comparing, and is gone before a failure
    // message opens.
    Expected<MirrorComparison> compared = [this, &records] {
        const BusyPointer busy;
        const OriginalNameIndex originals = OriginalNamesOf(records);
        return CompareMirrors(m_state.currentCatalogue, m_mirrorA, m_mirrorB,
                              m_byName->isChecked() ? MatchBy::NameAndSize : MatchBy::Path, &originals);
    }();
    if (!compared) {
        // Also clears the mirror names, so toggling the check box does not repeat the failed
        // comparison.
        forget();
        m_platform.messages.inform(
            isVisible() ? this : parentWidget(),
            MessageWithDetail(m_state.texts, kTextCompareFailed, compared.error().message));
        return false;
    }
    m_comparison = std::move(*compared);
    // A mirror without a record yields an empty set.
    const auto originalsOf = [&records](const std::string& mirrorName) {
        const auto at = records.find(mirrorName);
        return at == records.end() ? OriginalsByPath() : OriginalsByPath(at->second.originalNames);
    };
    m_model->setTexts(&m_state.texts);
    m_model->show(&m_comparison, originalsOf(m_mirrorA), originalsOf(m_mirrorB));
    const DifferenceCounts& counts = m_comparison.counts();
    m_counts->setText(TextWithArgument(m_state.texts, kTextCompareCounts, QString::number(counts.onlyInA))
                          .replace(QStringLiteral("%2"), QString::number(counts.onlyInB))
                          .replace(QStringLiteral("%3"), QString::number(counts.resized)));
    return true;
}

void CompareDialog::forget()
{
    m_model->show(nullptr);
    m_comparison = MirrorComparison();
    m_mirrorA.clear();
    m_mirrorB.clear();
    m_mirrors->clear();
    m_counts->clear();
}

// Takes whatever index the view had under the pointer or as current. A double-click below the last
// row gives an invalid one, and nothing happens.
void CompareDialog::showRow(const QModelIndex& row)
{
    if (!row.isValid() || size_t(row.row()) >= m_comparison.size() || !m_hooks.showMirrorTree)
        return;
    const MirrorDifference difference = m_comparison.difference(size_t(row.row()));
    const std::string& mirror = difference.kind == DifferenceKind::OnlyInB ? m_mirrorB : m_mirrorA;
    // A node's key is its mirror's name and its path without the ":".
    std::string nodeKey = mirror;
    // For mirror "M1" and path ":\docs\a.txt" the key is "M1\docs\a.txt". An empty path is taken
    // from 0, since substr(1) on it would throw.
    nodeKey.append(difference.path.substr(difference.path.empty() ? 0 : 1));
    // Out of the way of the tree first, where the screen has room beside
    // the main window.
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    // Frame rectangles are compared, so title bars and borders count. When PlaceAside finds no
    // room, the window is not moved.
    if (owner && owner->isVisible() && isVisible() && owner->screen())
        if (const std::optional<QPoint> aside =
                PlaceAside(owner->screen()->availableGeometry(), owner->frameGeometry(), frameGeometry()))
            move(*aside);
    m_hooks.showMirrorTree(mirror, nodeKey);
}

// A double-click is passed on to the base class after the row is shown, whereas Enter is consumed.
// Passed on, it would press Close and hide the window.
bool CompareDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<const QMouseEvent*>(event)->button() == Qt::LeftButton) {
        showRow(m_list->indexAt(static_cast<const QMouseEvent*>(event)->position().toPoint()));
    } else if (watched == m_list && event->type() == QEvent::KeyPress) {
        // Enter on a row shows it, as a double-click does, instead of
        // pressing the default button.
        const auto* key = static_cast<const QKeyEvent*>(event);
        // Enter on the numeric keypad carries KeypadModifier, which is masked out. Ctrl+Enter and
        // the like are left to the base class.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            showRow(m_list->currentIndex());
            return true;
        }
    }
    return DesignedForm::eventFilter(watched, event);
}

}  // namespace vdx
