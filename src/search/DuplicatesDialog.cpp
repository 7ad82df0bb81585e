// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "search/DuplicatesDialog.h"

#include "catalogue/MirrorRecords.h"
#include "common/AppState.h"
#include "lang/MessageText.h"
#include "lang/TextIds.h"
#include "search/SearchCatalogue.h"
#include "text/ByteSize.h"
#include "text/CodePage.h"

#include <QCheckBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace vdx {

namespace {

// An entry item keeps its hit ("mirror:\path", code-page bytes) here.
constexpr int kHitRole = Qt::UserRole;

// The values index the tree's columns, so their order must match the titles in setColumnTitles and
// the texts showGroups gives each top-level item. kColumnCount stays last, which makes it 4, the
// count the constructor sets.
enum Column { kNameColumn, kSizeColumn, kCountColumn, kWastedColumn, kColumnCount };

}  // namespace

// The designed places in twips, one control per line.
// clang-format off
FormDesign DuplicatesDialog::Design()
{
    // The constructor looks controls up by the names given here, so a name has to change in both
    // places.
    return {kForm, "Hitta dubbletter", 8715, 6420, false, {
        {ControlKind::Frame, "Frame1", "", {120, 120, 8475, 1290}, "Leta efter dubbletter"},
        {ControlKind::Label, "Label1", "Frame1", {120, 300, 1215, 255}, "Sök i:"},
        {ControlKind::OptionButton, "Option1", "Frame1", {1380, 300, 2535, 255}, "Alla speglingar", kChosen},
        {ControlKind::OptionButton, "Option2", "Frame1", {4080, 300, 3015, 255}, "Bara markerade speglingar"},
        {ControlKind::Label, "Label2", "Frame1", {120, 660, 2295, 255}, "Minsta filstorlek:"},
        {ControlKind::TextBox, "Text1", "Frame1", {2520, 630, 1215, 285}, "1M"},
        {ControlKind::CheckBox, "Check1", "Frame1", {3960, 660, 3135, 255}, "Bara filer på flera speglingar"},
        {ControlKind::Button, "Command1", "Frame1", {7260, 780, 1095, 375}, "Sök", kDefaultButton},
        {ControlKind::Label, "Label3", "", {120, 1530, 8475, 255}, ""},
        {ControlKind::Label, "Label4", "", {120, 5880, 6975, 255}, "Dubbelklicka på en fil för att visa den i sin spegling."},
        {ControlKind::Button, "Command2", "", {7500, 5880, 1095, 375}, "Stäng"},
    }};
}
// clang-format on

DuplicatesDialog::DuplicatesDialog(AppState& state, Platform platform, QWidget* parent)
    : DesignedForm(Design(), parent), m_state(state), m_platform(platform)
{
    m_allMirrors = control<QRadioButton>("Option1");
    m_minimumSize = control<QLineEdit>("Text1");
    m_across = control<QCheckBox>("Check1");
    m_find = control<QPushButton>("Command1");
    m_summary = control<QLabel>("Label3");

    // A tree of groups and their entries, which no designed control kind is.
    m_groups = new QTreeWidget(this);
    m_groups->setObjectName(QStringLiteral("Tree2"));
    // In twips the tree runs from 1830 to 5760 (1830 + 3930), between Label3, which ends at 1785,
    // and Label4, which starts at 5880. Moving either label means moving the tree too.
    place(m_groups, {120, 1830, 8475, 3930});
    m_groups->setColumnCount(kColumnCount);
    m_groups->setUniformRowHeights(true);
    FitRowsToAccents(m_groups);
    m_groups->setSelectionMode(QAbstractItemView::SingleSelection);
    // The name column takes the spare width; a stretched last section would compete for it and
    // override the width fitNumberColumns gives the wasted column.
    m_groups->header()->setStretchLastSection(false);
    m_groups->header()->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
    m_groups->installEventFilter(this);
    connect(m_groups, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { showEntry(item); });

    connect(m_find, &QPushButton::clicked, this, &DuplicatesDialog::find);
    auto* close = control<QPushButton>("Command2");
    // Closing only hides the window, so the list and the chosen options are still there when it is
    // shown again.
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    setCloseButton(close);
}

void DuplicatesDialog::setHooks(DuplicatesDialogHooks hooks)
{
    m_hooks = std::move(hooks);
}

void DuplicatesDialog::forget()
{
    // This deletes the items, so no QTreeWidgetItem pointer may be kept across a call.
    m_groups->clear();
    m_summary->clear();
}

void DuplicatesDialog::find()
{
    // The reading lets the event queue run, so a second call can arrive before the first has
    // returned; m_finding turns it away.
    if (m_finding || !m_state.catalogueOpen())
        return;
    DuplicateQuery query;
    const std::optional<uint64_t> minimum = ParseByteSize(m_minimumSize->text().trimmed().toStdString());
    // The refusal comes before m_finding is set and before forget(), so the groups of the previous
    // search stay on show.
    if (!minimum) {
        m_platform.messages.inform(this, DisplayText(m_state.texts, kTextDupesNotASize));
        m_minimumSize->setFocus();
        return;
    }
    query.minimumSize = *minimum;
    query.acrossMirrors = m_across->isChecked();
    // The query holds a pointer to the index, not a copy, so the cache in m_originals has to keep
    // it until FindDuplicates returns.
    query.originals = &m_originals.of(m_state.currentCatalogue);

    m_finding = true;
    // Cleared before the reading starts, so that a cancel left from an earlier one does not carry
    // over.
    m_state.cancelRequested = false;
    m_find->setEnabled(false);
    forget();
    // New, Open, Close and the rewrites wait while this reader lets the
    // event queue run.
    CatalogueReading reading(m_state);
    setCursor(Qt::WaitCursor);
    // The call returns only when the reading has ended, though events are handled meanwhile.
    const Expected<DuplicateResult> found = FindDuplicates(m_state.currentCatalogue, query,
                                                           WindowReadingHooks(
                                                               m_state, m_platform.events,
                                                               [this] {
                                                                   // Read from the button each time the hooks ask, not
                                                                   // copied beforehand. Option2 needs no pointer: when
                                                                   // Option1 is not chosen, the selected mirrors are
                                                                   // meant.
                                                                   return m_allMirrors->isChecked()
                                                                       ? MirrorScope::AllMirrors
                                                                       : MirrorScope::SelectedMirrors;
                                                               },
                                                               m_hooks.mirrorList));
    // The cursor, the button and the flag are restored before the result is looked at, so a failed
    // reading leaves the window ready for another search.
    unsetCursor();
    m_find->setEnabled(true);
    m_finding = false;
    if (!found) {
        m_platform.messages.inform(
            this, MessageWithDetail(m_state.texts, kTextCatalogueUnreadable, found.error().message));
        return;
    }
    showGroups(found->groups);
}

void DuplicatesDialog::setColumnTitles()
{
    m_groups->setHeaderLabels({DisplayText(m_state.texts, kTextDupesColumnName),
                               DisplayText(m_state.texts, kTextDupesColumnSize),
                               DisplayText(m_state.texts, kTextDupesColumnCopies),
                               DisplayText(m_state.texts, kTextDupesColumnWasted)});
    // New titles can be wider or narrower than the old ones, so the widths are measured again.
    fitNumberColumns();
}

void DuplicatesDialog::fitNumberColumns()
{
    // The titles, or the widest number below them.
    for (int column : {kSizeColumn, kCountColumn, kWastedColumn})
        m_groups->resizeColumnToContents(column);
}

void DuplicatesDialog::showEvent(QShowEvent* event)
{
    setColumnTitles();
    DesignedForm::showEvent(event);
}

void DuplicatesDialog::showGroups(const std::vector<DuplicateGroup>& groups)
{
    setColumnTitles();
    const QLocale locale;
    uint64_t wasted = 0;
    // Entries show their original names.
    const OriginalNameIndex& originals = m_originals.of(m_state.currentCatalogue);
    // The groups are built outside the tree and handed over in one call, which spares the view an
    // update per group; from then on the tree owns them.
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(groups.size()));
    for (const DuplicateGroup& group : groups) {
        // The stored name is code-page bytes and has to be decoded, while the original is already
        // UTF-8.
        const QString name = group.originalName.empty() ? DecodeCp1252(group.name)
                                                        : QString::fromStdString(group.originalName);
        auto* top = new QTreeWidgetItem(QStringList{name, ByteSizeText(group.size),
                                                    locale.toString(qulonglong(group.entries.size())),
                                                    ByteSizeText(group.wasted())});
        if (!group.originalName.empty())
            top->setToolTip(kNameColumn,
                            TextWithArgument(m_state.texts, kTextStoredNameTip, DecodeCp1252(group.name)));
        // The cell has the size as ByteSizeText words it; the tip gives the full number of bytes.
        top->setToolTip(kSizeColumn, locale.toString(qulonglong(group.size)));
        top->setToolTip(kWastedColumn, locale.toString(qulonglong(group.wasted())));
        for (int column : {kSizeColumn, kCountColumn, kWastedColumn})
            top->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        for (const DuplicateEntry& entry : group.entries) {
            // The path begins with ":\", so joining needs no separator: "Disk1" and ":\foto\a.jpg"
            // give "Disk1:\foto\a.jpg".
            const std::string hit = entry.mirrorName + entry.path;
            const OriginalsByPath& known = originals.byPath(entry.mirrorName);
            // Passing top as the parent makes the group own the child and places it last, which
            // keeps the entries in catalogue order.
            auto* child = new QTreeWidgetItem(
                top, QStringList{DecodeCp1252(entry.mirrorName) + known.shown(entry.path)});
            if (known.has(entry.path))
                child->setToolTip(kNameColumn,
                                  TextWithArgument(m_state.texts, kTextStoredNameTip, DecodeCp1252(hit)));
            // The stored bytes are kept beside the shown text, which may hold original names
            // instead; showEntry needs the bytes to find the entry.
            child->setData(kNameColumn, kHitRole, QByteArray::fromStdString(hit));
            child->setFirstColumnSpanned(true);
        }
        // The first entry of a group is not counted: three entries of 2 MiB add 4 MiB.
        wasted += group.wasted();
        items.append(top);
    }
    m_groups->addTopLevelItems(items);
    // Expansion is kept by the view, so the items must be in the tree before this.
    m_groups->expandAll();
    fitNumberColumns();
    m_summary->setText(
        DisplayText(m_state.texts,
                    CountedText(m_state.texts, groups.size(), kTextDupesSummaryOne, kTextDupesSummary))
            .arg(locale.toString(qulonglong(groups.size())), ByteSizeText(wasted)));
}

void DuplicatesDialog::showEntry(QTreeWidgetItem* item)
{
    // A group's own row has no parent and carries no hit, so a double-click on it shows nothing
    // here.
    if (!item || !item->parent() || !m_state.catalogueOpen() || !m_hooks.showMirrorTree)
        return;
    const SplitHit split = SplitSearchHit(item->data(kNameColumn, kHitRole).toByteArray().toStdString());
    m_hooks.showMirrorTree(split.mirrorName, split.nodeKey, {});
}

bool DuplicatesDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Enter on an entry shows it, as a double-click does, instead of
    // pressing the default button (a new search).
    if (watched == m_groups && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        // Key_Enter is the one on the keypad. On a group's row, or with no current item, the key
        // goes on to the base class.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && m_groups->currentItem() &&
            m_groups->currentItem()->parent()) {
            showEntry(m_groups->currentItem());
            // Returning true ends the event here, so neither the tree nor the form's default
            // button sees the key.
            return true;
        }
    }
    return DesignedForm::eventFilter(watched, event);
}

}  // namespace vdx
