// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/MirrorInfoDialog.h"

#include "catalogue/MirrorRecords.h"
#include "common/AppState.h"
#include "lang/MessageText.h"
#include "lang/TextIds.h"
#include "reports/MirrorRecordText.h"
#include "text/CodePage.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

namespace vdx {

// The designed places in twips, one control per line.
// clang-format off
FormDesign MirrorInfoDialog::Design()
{
    // The names given here are the keys the constructor looks its controls up by, so both places
    // change together. Each place reads left, top, width, height: Command2 ends at 5400 + 1095 =
    // 6495, the same right edge as the boxes at 120 + 6375.
    return {kForm, "Information om spegling", 6615, 5835, false, {
        {ControlKind::Label, "Label1", "", {120, 120, 6375, 285}, "", kBold},
        {ControlKind::TextBox, "Text1", "", {120, 480, 6375, 2535}, "", kMultiLine | kLocked | kGreyBackground},
        {ControlKind::Label, "Label2", "", {120, 3120, 6375, 255}, "Anteckning:"},
        {ControlKind::TextBox, "Text2", "", {120, 3390, 6375, 1095}, "", kMultiLine},
        {ControlKind::Label, "Label3", "", {120, 4590, 6375, 255}, "Plats:"},
        {ControlKind::TextBox, "Text3", "", {120, 4860, 6375, 315}, ""},
        {ControlKind::Button, "Command1", "", {4080, 5325, 1095, 375}, "OK", kDefaultButton},
        {ControlKind::Button, "Command2", "", {5400, 5325, 1095, 375}, "Avbryt"},
    }};
}
// clang-format on

MirrorInfoDialog::MirrorInfoDialog(AppState& state, Platform platform, QWidget* parent)
    : DesignedForm(Design(), parent), m_state(state), m_platform(platform)
{
    m_nameLabel = control<QLabel>("Label1");
    m_recordBox = control<QPlainTextEdit>("Text1");
    m_noteBox = control<QPlainTextEdit>("Text2");
    m_locationBox = control<QLineEdit>("Text3");
    // Tab leaves the note for the location, as in the other boxes.
    m_noteBox->setTabChangesFocus(true);
    auto* cancel = control<QPushButton>("Command2");
    connect(control<QPushButton>("Command1"), &QPushButton::clicked, this, &MirrorInfoDialog::saveAndClose);
    // Cancel only hides the window. What was typed stays in the boxes until the next showMirror()
    // overwrites them.
    connect(cancel, &QPushButton::clicked, this, &QWidget::hide);
    setCloseButton(cancel);
}

void MirrorInfoDialog::showMirror(const std::string& mirrorName)
{
    // The name stays in code-page bytes because it is the key for the record, here and in
    // saveAndClose(); only the label gets decoded text.
    m_mirrorName = mirrorName;
    m_nameLabel->setText(DecodeCp1252(mirrorName));
    const LoadedRecords loaded = LoadMirrorRecords(m_state.currentCatalogue, NamesRead::None);
    const auto found = loaded.records.find(mirrorName);
    // Points into loaded, so it is good only during this call. Null stands for a mirror without a
    // record, which MirrorRecordLines() turns into its single line.
    const MirrorRecord* record = found == loaded.records.end() ? nullptr : &found->second;
    QString recordText = RecordLinesText(MirrorRecordLines(record, m_state.texts));
    if (loaded.problem)
        recordText += QStringLiteral("\n\n") + QString::fromStdString(loaded.problem->message);
    // A record kept for other lines is not shown as this mirror's: say why there is none.
    if (std::find(loaded.unmatched.begin(), loaded.unmatched.end(), mirrorName) != loaded.unmatched.end())
        recordText += QStringLiteral("\n\n") + DisplayText(m_state.texts, kTextRecordStale);
    m_recordBox->setPlainText(recordText);
    // These are the texts saveAndClose() compares with. Without a record both are empty, so OK on
    // boxes left empty writes nothing.
    m_note = record ? record->note : QString();
    m_location = record ? record->location : QString();
    m_noteBox->setPlainText(m_note);
    m_locationBox->setText(m_location);
    m_noteBox->moveCursor(QTextCursor::End);
    m_noteBox->setFocus();
}

void MirrorInfoDialog::saveAndClose()
{
    const QString note = m_noteBox->toPlainText();
    const QString location = m_locationBox->text();
    // One changed text is enough to write both: a new location with the old note assigns the note
    // again, with the same words.
    if (note != m_note || location != m_location) {
        MaybeError notice;
        const MaybeError error = ChangeMirrorRecords(
            m_state.currentCatalogue,
            [&](MirrorRecords& records) {
                // Only the two fields the user edits are assigned; the scan facts in the record
                // handed to this callback are left alone.
                MirrorRecord& record = records[m_mirrorName];
                record.note = note;
                record.location = location;
            },
            {}, &notice);
        if (error) {
            // The dialog stays open with what was typed, to try again or copy it.
            m_platform.messages.inform(this,
                                       MessageWithDetail(m_state.texts, kTextRecordNotSaved, error->message));
            // Leaving before m_note and m_location are updated keeps the difference, so the next
            // OK tries the write again.
            return;
        }
        m_note = note;
        m_location = location;
        // The record is kept; a damaged store it replaced was kept aside.
        if (notice)
            m_platform.messages.inform(this, QString::fromStdString(notice->message));
    }
    // Reached after a successful write and also when nothing had changed.
    hide();
}

}  // namespace vdx
