// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "scan/UpdateSummaryDialog.h"

#include "catalogue/MountedMirrors.h"
#include "common/AppState.h"
#include "lang/MessageText.h"
#include "lang/TextIds.h"
#include "platform/BusyPointer.h"
#include "platform/NativePath.h"
#include "text/CodePage.h"

#include <QAbstractListModel>
#include <QLabel>
#include <QListView>
#include <QPushButton>

namespace vdx {

// The changes of a prepared update as rows "+ path size", "- path size" and
// "~ path old new" (another size, or another time at the same size), made
// only for the rows shown, so a list of a hundred thousand changes costs no
// more than the update already holds.
class UpdateChangesModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // The pointer is borrowed, not owned: pass null before the update it points to is replaced.
    // The reset around the change makes the view drop its rows and ask for the new count.
    void show(const PreparedUpdate* update)
    {
        beginResetModel();
        m_update = update;
        endResetModel();
    }

    // A flat list: rows have no children, so a valid parent gives 0, as does a model with no
    // update.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() || !m_update ? 0 : int(m_update->changeCount());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // An invalid index has row -1, and a view can ask for roles this list has no answer to.
        // Both get an empty value before the update is touched.
        if (role != Qt::DisplayRole || !m_update || index.row() < 0 ||
            size_t(index.row()) >= m_update->changeCount())
            return {};
        return DecodeCp1252(ChangeLine(m_update->change(size_t(index.row()))));
    }

private:
    const PreparedUpdate* m_update = nullptr;
};

// The designed places in twips, one control per line.
// clang-format off
FormDesign UpdateSummaryDialog::Design()
{
    // The constructor looks the controls up by the names given here, so a rename has to be made in
    // both places. Full-width controls leave 120 on each side: 120 + 7095 + 120 = 7335, the form's
    // width.
    return {kForm, "Uppdatera spegling", 7335, 5280, false, {
        {ControlKind::Label, "Label1", "", {120, 120, 7095, 495}, "Följande ändringar hittades. Vill du föra in dem i katalogen?"},
        {ControlKind::Label, "Label2", "", {120, 720, 7095, 255}, ""},
        {ControlKind::ListBox, "List1", "", {120, 1080, 7095, 3480}, ""},
        {ControlKind::Button, "Command1", "", {4680, 4740, 1215, 375}, "Verkställ", kDefaultButton},
        {ControlKind::Button, "Command2", "", {6000, 4740, 1215, 375}, "Förkasta"},
    }};
}
// clang-format on

UpdateSummaryDialog::UpdateSummaryDialog(AppState& state, Platform platform, UpdateHooks hooks,
                                         QWidget* parent)
    : DesignedForm(Design(), parent), m_state(state), m_platform(platform), m_hooks(std::move(hooks))
{
    m_countsLabel = control<QLabel>("Label2");
    m_list = control<QListView>("List1");
    m_model = new UpdateChangesModel(this);
    m_list->setModel(m_model);
    connect(control<QPushButton>("Command1"), &QPushButton::clicked, this, &UpdateSummaryDialog::apply);
    connect(control<QPushButton>("Command2"), &QPushButton::clicked, this, &UpdateSummaryDialog::discard);
    // Makes Escape take the same way as Discard, so the prepared update is let go and not merely
    // hidden.
    setCloseButton(control<QPushButton>("Command2"));
}

UpdateSummaryDialog::~UpdateSummaryDialog() = default;

// The status hook takes code-page bytes, so the text is encoded before it is joined to the prefix
// from the text table.
void UpdateSummaryDialog::showStatus(const QString& text)
{
    m_hooks.setStatusLine(m_state.texts.text(kTextStatusStart) + EncodeCp1252(text));
}

std::optional<std::filesystem::path> UpdateSummaryDialog::folderToScan(const std::string& mirrorName,
                                                                       const MirrorRecord& record)
{
    // Looked up against the drives present now. An empty root means the folder was not found, and
    // the user is asked.
    const QString root = MirrorRootNow(record, m_platform.drives.drives());
    if (!root.isEmpty())
        return NativePath(root);
    const QString name = DecodeCp1252(mirrorName);
    // Declining here and cancelling the chooser below both give nullopt, on which Start returns
    // without a further message.
    if (!m_platform.messages.ask(m_hooks.mainWindow,
                                 TextWithArgument(m_state.texts, kTextUpdateRootMissing, name)))
        return std::nullopt;
    FileDialogRequest request;
    request.purpose = FileDialogPurpose::ScanFolder;
    request.title = TextWithArgument(m_state.texts, kTextUpdateFolderTitle, name);
    const std::optional<QString> chosen = m_platform.fileDialogs.chooseFolder(m_hooks.mainWindow, request);
    if (!chosen)
        return std::nullopt;
    return NativePath(*chosen);
}

// Returns once the window is showing; apply or discard finishes the work later. The early returns
// all come before m_update and the list are touched.
void UpdateSummaryDialog::Start(const std::string& mirrorName)
{
    // A record that cannot be read is only a folder not known: the user
    // may still choose one.
    const LoadedRecords loaded = LoadMirrorRecords(m_state.currentCatalogue, NamesRead::None);
    const auto known = loaded.records.find(mirrorName);
    // A mirror without a record is treated like one with a default record, so the steps below need
    // no separate case.
    const MirrorRecord record = known == loaded.records.end() ? MirrorRecord() : known->second;
    const std::optional<std::filesystem::path> root = folderToScan(mirrorName, record);
    if (!root)
        return;

    UpdateRequest request;
    request.catalogue = m_state.currentCatalogue;
    request.mirrorName = mirrorName;
    request.root = *root;
    request.filePattern = record.filePattern;
    Expected<PreparedUpdate> update = m_hooks.prepare(std::move(request));
    // A failure is explained in a message with its detail, while a cancelled walk, being the
    // user's own choice, gets no more than a status line.
    if (!update) {
        m_platform.messages.inform(
            m_hooks.mainWindow, MessageWithDetail(m_state.texts, kTextUpdateFailed, update.error().message));
        return;
    }
    if (update->cancelled()) {
        showStatus(DisplayText(m_state.texts, kTextUpdateCancelled));
        return;
    }
    // The model points at m_update itself, so it has to let go before the move assignment replaces
    // the contents. Otherwise the view could ask for rows of the old count from the new update.
    m_model->show(nullptr);
    m_update = std::move(*update);
    m_model->show(&m_update);
    const ChangeCounts& counts = m_update.counts();
    // Numbers hold no "%", so the order of these replacements does not matter, unlike in apply,
    // where a name is put in.
    m_countsLabel->setText(DisplayText(m_state.texts, kTextUpdateCounts)
                               .replace(QStringLiteral("%1"), QString::number(counts.added))
                               .replace(QStringLiteral("%2"), QString::number(counts.removed))
                               .replace(QStringLiteral("%3"), QString::number(counts.resized))
                               .replace(QStringLiteral("%4"), QString::number(counts.retimed)));
    m_list->scrollToTop();
    centreOnScreen();
    // Modal without a nested event loop, as the other dialogs: Apply or
    // Discard ends it.
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
}

void UpdateSummaryDialog::apply()
{
    // From here on messages have the main window as parent, since this one is hidden.
    hide();
    // Name and counts are copied because m_update is emptied before they are used in the hook and
    // the status text.
    const std::string name = m_update.mirrorName();
    const ChangeCounts counts = m_update.counts();
    // The lambda bounds the life of the busy pointer: it ends with the commit, before a message
    // can open.
    Expected<UpdateOutcome> outcome = [this] {
        BusyPointer busy;
        return m_update.commit();
    }();
    // Done for success and failure alike. After a failed commit nothing is left to apply again,
    // and a new attempt begins with Start.
    m_model->show(nullptr);
    m_update = PreparedUpdate();
    if (!outcome) {
        m_platform.messages.inform(
            m_hooks.mainWindow,
            MessageWithDetail(m_state.texts, kTextCatalogueNotChanged, outcome.error().message));
        return;
    }
    // The other windows learn of the new section before the status line reports it. This also runs
    // when the section was written but its record was not.
    m_hooks.mirrorUpdated(name);
    // The numbers first: a name may hold "%2".
    showStatus(DisplayText(m_state.texts, kTextUpdateDone)
                   .replace(QStringLiteral("%2"), QString::number(counts.added))
                   .replace(QStringLiteral("%3"), QString::number(counts.removed))
                   .replace(QStringLiteral("%4"), QString::number(counts.resized))
                   .replace(QStringLiteral("%5"), QString::number(counts.retimed))
                   .replace(QStringLiteral("%1"), DecodeCp1252(name)));
    // Not a failure of the update: the section is in the catalogue, and the message concerns its
    // record alone.
    if (outcome->recordProblem)
        m_platform.messages.inform(
            m_hooks.mainWindow,
            MessageWithDetail(m_state.texts, kTextUpdateRecordNotWritten, outcome->recordProblem->message));
}

// The model is detached first, as in apply, because discarding and resetting change the object its
// rows are read from.
void UpdateSummaryDialog::discard()
{
    hide();
    m_model->show(nullptr);
    m_update.discard();
    m_update = PreparedUpdate();
    showStatus(DisplayText(m_state.texts, kTextUpdateDiscarded));
}

}  // namespace vdx
