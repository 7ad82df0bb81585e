// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/MainWindow.h"

#include "catalogue/CatalogueCommands.h"
#include "catalogue/CatalogueFormat.h"
#include "catalogue/MirrorListModel.h"
#include "catalogue/MirrorRecords.h"
#include "catalogue/MirrorRemoval.h"
#include "common/AppState.h"
#include "lang/MessageText.h"
#include "lang/TextIds.h"
#include "platform/BusyPointer.h"
#include "platform/NativePath.h"
#include "text/CodePage.h"
#include "text/NumberText.h"

#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QListView>

#include <chrono>
#include <system_error>

namespace vdx {

namespace {

const QString kCatalogueFilter = QStringLiteral("Vellumdex Database|*.bup");
const QString kCatalogueExtension = QStringLiteral("*.bup");

}  // namespace

void MainWindow::newCatalogue()
{
    FileDialogRequest request;
    request.purpose = FileDialogPurpose::NewCatalogue;
    request.title = DecodeCp1252(text(kTextNewDialogTitle));
    request.presetName = QStringLiteral("noname");
    request.filter = kCatalogueFilter;
    request.defaultExtension = kCatalogueExtension;
    // One click must not wipe a whole catalogue unasked.
    request.confirmOverwrite = true;
    const std::optional<QString> chosen = m_platform.fileDialogs.saveFile(this, request);
    if (!chosen || QFileInfo(*chosen).fileName().isEmpty())
        return;

    const std::string chosenPath = QFile::encodeName(*chosen).toStdString();
    const std::filesystem::path path = WithCatalogueExtension(chosenPath);
    // The dialog asked about the name it returned; ".bup" appended here
    // names another file, which may exist too.
    std::error_code ignored;
    if (path.native() != chosenPath && std::filesystem::exists(path, ignored) &&
        !m_platform.messages.ask(this,
                                 TextWithArgument(m_state.texts, kTextReplaceQuestion, DisplayPath(path))))
        return;

    MaybeError notice;
    if (const MaybeError error = CreateEmptyCatalogue(path, &notice)) {
        showNoCatalogue();
        inform(MessageWithDetail(m_state.texts, kTextCannotCreateCatalogue, error->message));
        return;
    }
    m_state.currentCatalogue = path;
    showCatalogueCaption();
    // The tree goes too: it showed a mirror of another catalogue.
    forgetShownCatalogue();
    startDriveWatch();
    // A damaged store the replaced catalogue had was kept aside: say where.
    if (notice)
        inform(QString::fromStdString(notice->message));
}

void MainWindow::openCatalogueFromDialog()
{
    FileDialogRequest request;
    request.purpose = FileDialogPurpose::OpenCatalogue;
    request.title = DecodeCp1252(text(kTextOpenDialogTitle));
    request.filter = kCatalogueFilter;
    request.defaultExtension = kCatalogueExtension;
    const std::optional<QString> chosen = m_platform.fileDialogs.openFile(this, request);
    if (!chosen || chosen->isEmpty())
        return;
    openCatalogue(*chosen);
}

void MainWindow::openCatalogue(const QString& path)
{
    forgetShownCatalogue();
    m_state.currentCatalogue = NativePath(QFileInfo(path).absoluteFilePath());

    const auto start = std::chrono::steady_clock::now();
    OpenedCatalogue opened;
    {
        BusyPointer busy;
        opened = ReadMirrorNames(m_state.currentCatalogue);
        if (opened.outcome == OpenedCatalogue::Outcome::Opened) {
            m_mirrorList->setNames(std::move(opened.mirrorNames));
            showCatalogueCaption();
        }
    }
    switch (opened.outcome) {
    case OpenedCatalogue::Outcome::NotACatalogue:
        // The caption keeps what it showed: only Close resets it.
        m_state.currentCatalogue.clear();
        inform(DecodeCp1252(text(kTextNotACatalogue)));
        return;
    case OpenedCatalogue::Outcome::Unreadable:
        showNoCatalogue();
        inform(MessageWithDetail(m_state.texts, kTextCannotOpenCatalogue, opened.error.message));
        return;
    case OpenedCatalogue::Outcome::Opened:
        break;
    }
    startDriveWatch();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    setStatusLine(text(kTextStatusStart) + std::to_string(m_mirrorList->count()) +
                  text(CountedText(m_state.texts, uint64_t(m_mirrorList->count()), kTextStatusMirrorListed,
                                   kTextStatusMirrorsListed)) +
                  ElapsedSecondsText(elapsed.count(), NumberLocale::System().decimalSeparator) + " s");
    // The catalogue is open either way; the records are only extra.
    if (const LoadedRecords records = LoadMirrorRecords(m_state.currentCatalogue); records.problem)
        inform(MessageWithDetail(m_state.texts, kTextRecordsUnreadable, records.problem->message));
}

void MainWindow::closeCatalogue()
{
    showNoCatalogue();
}

std::optional<std::string> MainWindow::chosenMirror(TextId noneChosen)
{
    if (!m_state.catalogueOpen())
        return std::nullopt;
    const std::optional<int> row = currentMirrorRow();
    if (!row) {
        inform(DecodeCp1252(text(noneChosen)));
        return std::nullopt;
    }
    // Only the current entry counts, however many are selected.
    return m_mirrorList->nameAt(*row);
}

void MainWindow::removeCurrentMirror()
{
    const std::optional<std::string> chosen = chosenMirror(kTextNoMirrorToRemove);
    if (!chosen)
        return;
    const std::string& name = *chosen;
    if (!m_platform.messages.ask(this, DecodeCp1252(text(kTextRemoveQuestion) + " " + name + "?")))
        return;

    Expected<MirrorRemoval> removal = Error{};
    {
        BusyPointer busy;
        removal = RemoveMirrorAndRecord(m_state.currentCatalogue, name, false);
        if (removal) {
            // Every section with that header has left the file, so every
            // entry of that name leaves the list.
            for (int at = m_mirrorList->count() - 1; at >= 0; --at)
                if (m_mirrorList->nameAt(at) == name)
                    m_mirrorList->removeName(at);
            // The view made a neighbour current; the user chose none of them.
            m_list->selectionModel()->clearCurrentIndex();
        }
    }
    if (!removal) {
        inform(MessageWithDetail(m_state.texts, kTextCatalogueNotChanged, removal.error().message));
        return;
    }
    if (removal->recordProblem)
        inform(MessageWithDetail(m_state.texts, kTextRecordsNotChanged, removal->recordProblem->message));
    refreshMountedMarks();
}

void MainWindow::showCurrentMirrorInformation()
{
    // Without a catalogue the list is empty, so nothing is chosen either.
    const std::optional<int> row = m_state.catalogueOpen() ? currentMirrorRow() : std::nullopt;
    if (!row) {
        inform(DecodeCp1252(text(kTextMirrorInfoNeedsMirror)));
        return;
    }
    CallHook(m_hooks.showMirrorInformation, m_mirrorList->nameAt(*row));
}

void MainWindow::updateCurrentMirror()
{
    if (const std::optional<std::string> chosen = chosenMirror(kTextNoMirrorToUpdate))
        CallHook(m_hooks.updateMirror, *chosen);
}

}  // namespace vdx
