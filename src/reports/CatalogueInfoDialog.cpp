// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/CatalogueInfoDialog.h"

#include "catalogue/SectionTimes.h"
#include "common/AppState.h"
#include "lang/MessageText.h"
#include "lang/TextIds.h"
#include "platform/NativePath.h"
#include "reports/CatalogueInfo.h"
#include "text/CodePage.h"
#include "text/NumberText.h"

#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

namespace vdx {

// The designed places in twips, one control per line.
// clang-format off
FormDesign CatalogueInfoDialog::Design()
{
    return {kForm, "Databas info", 7095, 2850, false, {
        {ControlKind::TextBox, "Text1", "", {120, 120, 6855, 2055}, "", kMultiLine | kLocked | kGreyBackground},
        {ControlKind::Button, "Command2", "", {120, 2280, 1095, 495}, "Hämta info"},
        {ControlKind::Button, "Command1", "", {5880, 2280, 1095, 495}, "Stäng"},
    }};
}
// clang-format on

CatalogueInfoDialog::CatalogueInfoDialog(AppState& state, Platform platform, QWidget* parent)
    : DesignedForm(Design(), parent), m_state(state), m_platform(platform)
{
    m_reportBox = control<QPlainTextEdit>("Text1");
    connect(control<QPushButton>("Command2"), &QPushButton::clicked, this, &CatalogueInfoDialog::gatherInfo);
    connect(control<QPushButton>("Command1"), &QPushButton::clicked, this, &CatalogueInfoDialog::closeInfo);
    setCloseButton(control<QPushButton>("Command1"));
}

void CatalogueInfoDialog::gatherInfo()
{
    // One gathering at a time: a press while one lets the event queue run
    // would only read the catalogue again at once.
    if (m_gathering)
        return;
    m_gathering = true;
    m_abandoned = false;
    m_reportBox->clear();
    m_shownLength = 0;

    CatalogueInfoTexts texts;
    for (size_t i = 0; i < texts.size(); ++i)
        texts[i] = m_state.texts.text(kTextInfoCatalogue + int(i));
    const std::string label = EncodeCp1252(DisplayPath(m_state.currentCatalogue));
    Expected<CatalogueInfo> info =
        GatherCatalogueInfo(m_state.currentCatalogue, label, texts, NumberLocale::System().decimalSeparator,
                            [this](std::string_view report) {
                                showReport(report);
                                m_platform.events.processEvents();
                            });
    m_gathering = false;
    if (!info) {
        m_platform.messages.inform(
            this, MessageWithDetail(m_state.texts, kTextCatalogueUnreadable, info.error().message));
        return;
    }
    // Records that cannot be read leave only their lines out: the
    // catalogue's own statistics stand without them.
    AddRecordedScans(*info, LoadMirrorRecords(m_state.currentCatalogue, NamesRead::None).records,
                     m_state.texts, QLocale());
    if (const Expected<std::set<std::string>> timed = MirrorsWithTimes(m_state.currentCatalogue))
        AddMirrorsWithoutTimes(*info, *timed, m_state.texts);
    showReport(info->report);
    // While it grows the report follows its end, where the dots appear;
    // finished, it opens at its top, which names the catalogue.
    m_reportBox->moveCursor(QTextCursor::Start);
    m_reportBox->verticalScrollBar()->setValue(0);
}

void CatalogueInfoDialog::closeInfo()
{
    hide();
    m_reportBox->clear();
    m_shownLength = 0;
    m_abandoned = m_gathering;
}

void CatalogueInfoDialog::showReport(std::string_view report)
{
    if (m_abandoned || report.size() <= m_shownLength)
        return;
    // The report only grows at its end, a whole piece at a time, so a CR LF
    // is never split between two calls.
    QString added = DecodeCp1252(report.substr(m_shownLength));
    added.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_shownLength = report.size();
    QTextCursor end(m_reportBox->document());
    end.movePosition(QTextCursor::End);
    end.insertText(added);
    m_reportBox->verticalScrollBar()->setValue(m_reportBox->verticalScrollBar()->maximum());
}

}  // namespace vdx
