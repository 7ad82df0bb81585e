// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/ListExportDialog.h"

#include "catalogue/MirrorRecords.h"
#include "common/AppFolder.h"
#include "common/AppState.h"
#include "lang/MessageText.h"
#include "lang/TextIds.h"
#include "platform/BusyPointer.h"
#include "platform/NativePath.h"
#include "reports/HtmlListExport.h"
#include "text/CaseFold.h"
#include "text/CodePage.h"
#include "text/NumberText.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStringListModel>

#include <algorithm>

namespace vdx {

// The designed places in twips, one control per line.
// clang-format off
FormDesign ListExportDialog::Design()
{
    // Rectangles read left, top, width, height. A control that names "Frame1" is placed from the
    // frame's corner, so "Option1" at top 240 sits 2640 down the form. The form is 3135 wide and
    // 4710 high, which is why a top of 5400 is out of sight. The constructor finds controls by
    // these names, so a name changed here must change there too.
    return {kForm, "Form8", 3135, 4710, false, {
        {ControlKind::Label, "Label1", "", {120, 120, 855, 255}, "Filter:"},
        {ControlKind::TextBox, "Text1", "", {1080, 120, 615, 285}, "*.mp3"},
        {ControlKind::Button, "Command1", "", {1800, 120, 1215, 285}, "Add"},
        {ControlKind::ListBox, "List1", "", {120, 480, 2895, 1425}, ""},
        {ControlKind::Label, "Label3", "", {120, 1920, 2895, 375}, "Dubbel klicka på ett filter för att ta bort det ifrån listan."},
        {ControlKind::Frame, "Frame1", "", {120, 2400, 2895, 855}, "Make lists from:"},
        {ControlKind::OptionButton, "Option1", "Frame1", {120, 240, 2655, 255}, "All mirrors", kChosen},
        {ControlKind::OptionButton, "Option2", "Frame1", {120, 480, 2655, 255}, "Only selected mirrors"},
        {ControlKind::CheckBox, "Check1", "", {120, 3360, 2895, 195}, "Sorstera listan alfabetiskt"},
        {ControlKind::Label, "Label2", "", {120, 3600, 1215, 255}, "Spara som:"},
        {ControlKind::TextBox, "Text2", "", {120, 3840, 2535, 285}, "", kLocked},
        {ControlKind::Button, "Command2", "", {2640, 3840, 375, 285}, "..."},
        {ControlKind::Button, "Command3", "", {120, 4200, 855, 375}, "Stäng"},
        {ControlKind::Button, "Command4", "", {2160, 4200, 855, 375}, "Starta"},
        // Below the client area, never seen.
        {ControlKind::ListBox, "List2", "", {1080, 5400, 495, 255}, ""},
        {ControlKind::NonVisual, "CD1", "", {}, ""},
    }};
}
// clang-format on

ListExportDialog::ListExportDialog(AppState& state, Platform platform, MirrorListSource mirrorList,
                                   QWidget* parent)
    : DesignedForm(Design(), parent), m_state(state), m_platform(platform),
      m_mirrorList(std::move(mirrorList))
{
    m_filterBox = control<QLineEdit>("Text1");
    m_filterList = control<QListView>("List1");
    m_selectedMirrors = control<QRadioButton>("Option2");
    m_sortedBox = control<QCheckBox>("Check1");
    m_targetBox = control<QLineEdit>("Text2");

    // Row i of this model shows m_filters[i]. The export uses m_filters and the model is only for
    // display, so both must be changed together.
    m_filterModel = new QStringListModel(this);
    m_filterList->setModel(m_filterModel);
    m_filterList->setSelectionMode(QAbstractItemView::SingleSelection);

    connect(control<QPushButton>("Command1"), &QPushButton::clicked, this, &ListExportDialog::addFilter);
    // A double click anywhere in the list acts on the selected filter.
    m_filterList->viewport()->installEventFilter(this);
    connect(control<QPushButton>("Command2"), &QPushButton::clicked, this, &ListExportDialog::chooseTarget);
    // Hiding keeps the object, so the filters and the target are still there when the dialog is
    // shown again.
    connect(control<QPushButton>("Command3"), &QPushButton::clicked, this, &QWidget::hide);
    setCloseButton(control<QPushButton>("Command3"));
    connect(control<QPushButton>("Command4"), &QPushButton::clicked, this, &ListExportDialog::startExport);
}

bool ListExportDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested first because the cast to QMouseEvent is valid only for a mouse event.
    // The viewport is watched, not the list, since an item view gets its mouse events there.
    if (event->type() == QEvent::MouseButtonDblClick && watched == m_filterList->viewport() &&
        static_cast<const QMouseEvent*>(event)->button() == Qt::LeftButton) {
        removeSelectedFilter();
        // Taken here: the view would select the filter that moved up under the pointer.
        return true;
    }
    return DesignedForm::eventFilter(watched, event);
}

void ListExportDialog::addFilter()
{
    const QString typed = m_filterBox->text();
    if (typed.isEmpty())
        return;
    // Held in the code page, the form in which the export matches stored names. The export folds
    // case, so "*.MP3" counts as a duplicate of "*.mp3"; listed twice, it would write each
    // matching row twice, as a row is written per matching filter.
    std::string filter = EncodeCp1252(typed);
    if (std::any_of(m_filters.begin(), m_filters.end(),
                    [&filter](const std::string& listed) { return EqualsIgnoringCase(listed, filter); }))
        return;
    // Refused here rather than when the export meets it.
    if (Expected<WildcardPattern> valid = CompileListFilter(filter); !valid) {
        m_platform.messages.inform(
            this, MessageWithDetail(m_state.texts, kTextInvalidFilter, valid.error().message));
        return;
    }
    // The move empties the local string, so the display text below is taken from m_filters.back().
    // It is decoded from the stored bytes and so shows the filter that will be matched, not the
    // text as typed.
    m_filters.push_back(std::move(filter));
    const int row = m_filterModel->rowCount();
    m_filterModel->insertRows(row, 1);
    m_filterModel->setData(m_filterModel->index(row), DecodeCp1252(m_filters.back()));
}

void ListExportDialog::removeSelectedFilter()
{
    QItemSelectionModel* selection = m_filterList->selectionModel();
    const QModelIndexList selected = selection->selectedRows();
    if (selected.isEmpty())
        return;
    // The row number is copied out before anything is removed, because the same number has to
    // serve for both the vector and the model.
    const int row = selected.front().row();
    m_filters.erase(m_filters.begin() + row);
    m_filterModel->removeRows(row, 1);
    // Nothing stays selected, so a second double click removes nothing more.
    selection->clear();
}

void ListExportDialog::chooseTarget()
{
    FileDialogRequest request;
    request.purpose = FileDialogPurpose::ListTarget;
    request.title = DisplayText(m_state.texts, kTextListSaveTitle);
    request.presetName = QStringLiteral("noname");
    request.filter = QStringLiteral("htm file|*.htm");
    request.defaultExtension = QStringLiteral("*.htm");
    const std::optional<QString> chosen = m_platform.fileDialogs.saveFile(this, request);
    // A cancelled dialog leaves the earlier target in place.
    if (!chosen || chosen->isEmpty())
        return;
    // The extension is settled here, so the box shows the name the export will write: "list"
    // becomes "list.htm".
    m_targetBox->setText(QString::fromStdString(WithHtmExtension(chosen->toStdString())));
    // A long path shows its beginning, as a text box does.
    m_targetBox->setCursorPosition(0);
}

void ListExportDialog::startExport()
{
    if (!m_state.catalogueOpen())
        return;
    if (m_filters.empty()) {
        m_platform.messages.inform(this, DisplayText(m_state.texts, kTextNoFilters));
        return;
    }
    if (m_targetBox->text().isEmpty()) {
        m_platform.messages.inform(this, DisplayText(m_state.texts, kTextNoListTarget));
        return;
    }

    // Cleared before exportList builds its hooks from m_state, so that a cancel left from earlier
    // work does not count against this export.
    m_state.cancelRequested = false;
    // Declared outside the block so that it outlives the reading guard and the busy pointer, which
    // both end before a message is shown.
    MaybeError error;
    {
        // New, Open, Close and the rewrites wait while the export holds the
        // catalogue open and lets the event queue run.
        CatalogueReading reading(m_state);
        BusyPointerOver busy(this);
        m_platform.events.processEvents();
        // Events keep running during the export. Disabling the dialog disables its controls as
        // well, so a click cannot start a second export or change the filters and target under the
        // running one.
        setEnabled(false);
        error = exportList();
        setEnabled(true);
    }
    // Shown once the dialog can take input again.
    if (error) {
        m_platform.messages.inform(this,
                                   MessageWithDetail(m_state.texts, kTextListNotWritten, error->message));
        return;
    }
    // This is reached after a cancel too: ExportHtmlList then finishes the page with the rows so
    // far and returns no error. The hook may be unset.
    if (m_statusHook)
        m_statusHook(DisplayText(m_state.texts, kTextStatusStart) +
                     TextWithArgument(m_state.texts, kTextListWritten, m_targetBox->text()));
}

MaybeError ListExportDialog::exportList()
{
    // Read again for each export, so changed template files take effect the next time. If either
    // cannot be read, the export ends before the target is touched.
    Expected<HtmlListTemplates> templates =
        HtmlListTemplates::Load(ResolveInFolder(m_state.appFolder, "Listdata\\listbase.dat"),
                                ResolveInFolder(m_state.appFolder, "Listdata\\put.dat"));
    if (!templates)
        return templates.error();

    HtmlListRequest request;
    request.catalogue = m_state.currentCatalogue;
    request.filters = m_filters;
    request.sorted = m_sortedBox->isChecked();
    request.templates = std::move(*templates);
    request.target = NativePath(m_targetBox->text());
    // Goes into the size texts: 1536000 bytes / 1024 / 1000 is written "1.5Mb" or "1,5Mb".
    request.decimalSeparator = NumberLocale::System().decimalSeparator;
    OriginalNameIndex originals =
        OriginalNamesOf(LoadMirrorRecords(m_state.currentCatalogue, NamesRead::NamesOnly).records);
    // The request holds only a pointer, so the index must live until ExportHtmlList returns. It
    // cannot be const, since the export restarts and advances its reading position.
    request.originals = &originals;

    // The scope is passed as a function that looks at the button when called. Only "Option2" is
    // asked; when it is not checked, all mirrors are read.
    const MirrorReadingHooks hooks = WindowReadingHooks(
        m_state, m_platform.events,
        [this] {
            return m_selectedMirrors->isChecked() ? MirrorScope::SelectedMirrors : MirrorScope::AllMirrors;
        },
        m_mirrorList);
    return ExportHtmlList(request, hooks);
}

}  // namespace vdx
