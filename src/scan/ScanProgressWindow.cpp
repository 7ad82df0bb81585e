// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "scan/ScanProgressWindow.h"

#include "common/AppState.h"
#include "lang/MessageText.h"
#include "lang/TextIds.h"
#include "platform/BusyPointer.h"
#include "platform/NativePath.h"
#include "scan/MirrorInsertion.h"
#include "text/CodePage.h"

#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QStyle>

namespace vdx {

namespace {

// Often enough to look alive, seldom enough to cost the walk nothing.
constexpr std::chrono::milliseconds kRefreshInterval(250);

}  // namespace

// The designed places in twips, one control per line.
// clang-format off
FormDesign ScanProgressWindow::Design()
{
    // Label2 and Label3 (files so far, folder being read) and Command1
    // (Cancel) are this program's own; the window is taller than designed to
    // hold them.
    return {kForm, "", 6195, 2025, false, {
        {ControlKind::Image, "Image1", "", {240, 240, 480, 480}, ""},
        {ControlKind::Label, "Label1", "", {960, 240, 4800, 480}, "Kopierar katalog struktur", kAutoSize | kBold, 0, {"Arial", 20.25}},
        {ControlKind::Label, "Label2", "", {240, 900, 5715, 255}, ""},
        {ControlKind::Label, "Label3", "", {240, 1155, 5715, 255}, ""},
        {ControlKind::Button, "Command1", "", {4740, 1530, 1215, 375}, "Avbryt"},
        // The directory and file listings of the walk, never seen.
        {ControlKind::NonVisual, "Dir1", "", {}, ""},
        {ControlKind::NonVisual, "File1", "", {}, ""},
    }};
}
// clang-format on

ScanProgressWindow::ScanProgressWindow(AppState& state, Platform platform, ScanWindowHooks hooks,
                                       QWidget* parent)
    : DesignedForm(Design(), parent), m_state(state), m_platform(platform), m_hooks(std::move(hooks))
{
    m_countLabel = control<QLabel>("Label2");
    m_folderLabel = control<QLabel>("Label3");

    auto* picture = control<QLabel>("Image1");
    const int side = picture->width();
    // The style's largest picture, brought down to the designed size.
    picture->setPixmap(style()
                           ->standardIcon(QStyle::SP_DriveHDIcon)
                           .pixmap(128, 128)
                           .scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    picture->setAlignment(Qt::AlignCenter);
    // A path is elided to the label's width, never wrapped.
    m_folderLabel->setWordWrap(false);

    m_cancelButton = control<QPushButton>("Command1");
    connect(m_cancelButton, &QPushButton::clicked, this, &ScanProgressWindow::requestCancel);
}

void ScanProgressWindow::requestCancel()
{
    if (!m_scanning)
        return;
    m_cancelRequested = true;
    // Taken: the walk stops at its next look, which is soon.
    m_cancelButton->setEnabled(false);
}

void ScanProgressWindow::reject()
{
    if (m_scanning)
        requestCancel();
    else
        DesignedForm::reject();
}

void ScanProgressWindow::beginWalk(const std::filesystem::path& root)
{
    m_hooks.mainWindow->setEnabled(false);
    // A window of the main window is disabled with it; this one only shows.
    setEnabled(true);
    m_scanning = true;
    m_cancelRequested = false;
    m_cancelButton->setEnabled(true);
    m_lastRefresh = m_platform.clock.now() - kRefreshInterval;
    showProgress(0, root.native());
    centreOnScreen();
    // Modal, so while the walk lets events run only Cancel and Escape here
    // take user input; no other window can start a command meanwhile.
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
}

void ScanProgressWindow::endWalk()
{
    m_scanning = false;
    m_hooks.mainWindow->setEnabled(true);
    hide();
    setWindowModality(Qt::NonModal);
}

void ScanProgressWindow::Starta(const ScanOrder& order, QWidget& wizard)
{
    if (!order.pattern.empty())
        m_pattern = FilePattern(order.pattern);

    wizard.hide();
    beginWalk(order.root);

    ScanStep failedStep = ScanStep::Walk;
    const Expected<ScanResult> counts = [&] {
        BusyPointer busy;
        m_platform.events.processEventsWithoutUserInput();
        ScanRequest request{m_state.currentCatalogue,
                            order.root,
                            order.mirrorName,
                            m_pattern,
                            {},
                            [this](const ScanCounts& soFar, std::string_view folder) {
                                showProgress(soFar.recorded, folder);
                            },
                            [this] { return m_cancelRequested; }};
        request.fullName = order.fullName;
        Expected<ScanResult> result = ScanIntoCatalogue(request, &failedStep);
        if (result && !result->cancelled)
            m_hooks.listScannedMirror(order.mirrorName);
        return result;
    }();

    endWalk();
    if (counts && counts->cancelled) {
        m_hooks.setStatusLine(m_state.texts.text(kTextStatusStart) + m_state.texts.text(kTextScanCancelled));
        return;
    }
    if (!counts) {
        const TextId lead = failedStep == ScanStep::Walk ? kTextScanFailed : kTextCatalogueNotChanged;
        m_platform.messages.inform(m_hooks.mainWindow,
                                   MessageWithDetail(m_state.texts, lead, counts.error().message));
        return;
    }
    // The mirror is in the catalogue either way; only its record is missing.
    if (counts->recordProblem)
        m_platform.messages.inform(
            m_hooks.mainWindow,
            MessageWithDetail(m_state.texts, kTextRecordsNotChanged, counts->recordProblem->message));
    reportSkipped(counts->skipped, counts->originalNames);
}

Expected<PreparedUpdate> ScanProgressWindow::PrepareUpdate(UpdateRequest request)
{
    beginWalk(request.root);
    Expected<PreparedUpdate> update = [&] {
        BusyPointer busy;
        m_platform.events.processEventsWithoutUserInput();
        request.progress = [this](const ScanCounts& soFar, std::string_view folder) {
            showProgress(soFar.recorded, folder);
        };
        request.cancelled = [this] { return m_cancelRequested; };
        return PrepareMirrorUpdate(request);
    }();
    endWalk();
    return update;
}

// Called by the walk at every folder and every few hundred files; the window
// is refreshed a few times a second. User input runs then too, for Cancel:
// this window is modal, so no other window can start a command.
void ScanProgressWindow::showProgress(uint64_t recordedSoFar, std::string_view folder)
{
    const Clock::TimePoint now = m_platform.clock.now();
    if (now - m_lastRefresh < kRefreshInterval)
        return;
    m_lastRefresh = now;
    m_countLabel->setText(TextWithArgument(m_state.texts, kTextScanProgress, QString::number(recordedSoFar)));
    const QString path = DisplayPath(std::filesystem::path(std::string(folder)));
    m_folderLabel->setText(
        m_folderLabel->fontMetrics().elidedText(path, Qt::ElideMiddle, m_folderLabel->width()));
    if (isVisible())
        m_platform.events.processEvents();
}

// The status line says what the scan left out; a clean scan clears an
// earlier scan's report.
void ScanProgressWindow::reportSkipped(uint64_t skipped, uint64_t originalNames)
{
    const std::string& start = m_state.texts.text(kTextStatusStart);
    if (skipped == 0 && originalNames == 0) {
        m_hooks.setStatusLine(start + m_state.texts.text(kTextStatusReady));
        return;
    }
    QStringList said;
    if (skipped > 0)
        said << TextWithArgument(m_state.texts,
                                 CountedText(m_state.texts, skipped, kTextScanSkippedOne, kTextScanSkipped),
                                 QString::number(skipped));
    if (originalNames > 0)
        said << TextWithArgument(m_state.texts, kTextOriginalNamesKept, QString::number(originalNames));
    m_hooks.setStatusLine(start + EncodeCp1252(said.join(QLatin1Char(' '))));
}

}  // namespace vdx
