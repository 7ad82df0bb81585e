// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "convert/ConverterDialog.h"

#include "common/AppState.h"
#include "convert/LegacyConverter.h"
#include "lang/MessageText.h"
#include "lang/TextIds.h"
#include "platform/BusyPointer.h"
#include "platform/PlainText.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>

namespace vdx {

// The designed places in twips, one control per line.
// clang-format off
FormDesign ConverterDialog::Design()
{
    // The third field names the frame that holds a control, and the place counts from that frame:
    // Text1 and Text2 both stand at 120, 240, in frames whose tops are 120 and 840. The
    // constructor finds controls by these names, so a renamed one must be renamed there too.
    return {kForm, "Konvertera", 4950, 2220, false, {
        {ControlKind::Frame, "Frame1", "", {120, 120, 4695, 615}, "Frame1"},
        {ControlKind::TextBox, "Text1", "Frame1", {120, 240, 3855, 285}, "", kLocked},
        {ControlKind::Button, "Command1", "Frame1", {4080, 240, 495, 285}, "..."},
        {ControlKind::Frame, "Frame2", "", {120, 840, 4695, 615}, "Frame2"},
        {ControlKind::TextBox, "Text2", "Frame2", {120, 240, 3855, 285}, "", kLocked},
        {ControlKind::Button, "Command2", "Frame2", {4080, 240, 495, 285}, "..."},
        {ControlKind::Button, "Command4", "", {120, 1560, 1095, 375}, "Stäng"},
        {ControlKind::Label, "Label1", "", {1320, 1560, 2295, 615},
         "VARNING: Om du väjer en fil som redan finns kommer den att skrivas över!", kBold, qRgb(255, 0, 0), {"MS Sans Serif", 8.25}},
        {ControlKind::Button, "Command3", "", {3720, 1560, 1095, 375}, "Starta"},
        {ControlKind::NonVisual, "CD1", "", {}, ""},
    }};
}
// clang-format on

ConverterDialog::ConverterDialog(AppState& state, Platform platform, QWidget* parent)
    : DesignedForm(Design(), parent), m_state(state), m_platform(platform)
{
    // The two boxes are where the chosen names are kept; start() reads them back from here.
    m_sourceBox = control<QLineEdit>("Text1");
    m_targetBox = control<QLineEdit>("Text2");
    connect(control<QPushButton>("Command1"), &QPushButton::clicked, this, &ConverterDialog::chooseSource);
    connect(control<QPushButton>("Command2"), &QPushButton::clicked, this, &ConverterDialog::chooseTarget);
    connect(control<QPushButton>("Command3"), &QPushButton::clicked, this, &ConverterDialog::start);
    // Hiding leaves the dialog and the names in its boxes alive.
    connect(control<QPushButton>("Command4"), &QPushButton::clicked, this, &QWidget::hide);
    setCloseButton(control<QPushButton>("Command4"));
}

void ConverterDialog::chooseSource()
{
    FileDialogRequest request;
    request.purpose = FileDialogPurpose::ConvertSource;
    request.title = DisplayText(m_state.texts, kTextConvertSourceTitle);
    request.filter = QStringLiteral("Quillet file|*.bup");
    const std::optional<QString> chosen = m_platform.fileDialogs.openFile(this, request);
    // No choice or an empty name leaves the box as it was, so an earlier choice stays.
    if (chosen && !chosen->isEmpty())
        showName(m_sourceBox, *chosen);
}

void ConverterDialog::chooseTarget()
{
    FileDialogRequest request;
    request.purpose = FileDialogPurpose::ConvertTarget;
    request.title = DisplayText(m_state.texts, kTextConvertTargetTitle);
    request.filter = QStringLiteral("Vellumdex file|*.bup");
    // No extension is added: the preset as it stands is refused by Starta.
    request.presetName = QStringLiteral("noname");
    const std::optional<QString> chosen = m_platform.fileDialogs.saveFile(this, request);
    if (chosen && !chosen->isEmpty())
        showName(m_targetBox, *chosen);
}

// Goes from the notice to the check to the conversion. A refusal or an error shows its message and
// returns with the dialog still open; only success reports to the status hook and hides it.
void ConverterDialog::start()
{
    inform(kTextConversionNotice);
    // The names become bytes in the file system's encoding once, so the check and the conversion
    // get exactly the same names.
    const std::string source = QFile::encodeName(m_sourceBox->text()).toStdString();
    const std::string target = QFile::encodeName(m_targetBox->text()).toStdString();
    const Expected<ConversionCheck> check = CheckConversion(source, target);
    if (!check) {
        m_platform.messages.inform(
            this, MessageWithDetail(m_state.texts, kTextConversionFailed, check.error().message));
        return;
    }
    // A refusal is not an Error: the check itself worked, and its fixed text is shown without the
    // "conversion failed" wording and detail used above.
    if (check->refusalText) {
        inform(*check->refusalText);
        return;
    }

    // Declared outside the block so that the result outlives the BusyPointer, which is gone before
    // a message is shown.
    MaybeError error;
    {
        BusyPointer busy;
        // Lets waiting events, such as repaints, run before the conversion occupies this thread.
        // The names are already copied, so these events cannot change them.
        m_platform.events.processEvents();
        error = ConvertLegacyCatalogue(source, target, check->generation);
    }
    // A failed conversion keeps the dialog open with both names, to try again.
    if (error) {
        m_platform.messages.inform(this,
                                   MessageWithDetail(m_state.texts, kTextConversionFailed, error->message));
        return;
    }
    // The hook is optional, and calling an empty std::function would throw.
    if (m_statusHook)
        m_statusHook(DisplayText(m_state.texts, kTextStatusStart) +
                     TextWithArgument(m_state.texts, kTextCatalogueConverted, m_targetBox->text()));
    hide();
}

// A long path shows its end, the file name; the tool tip shows it whole.
void ConverterDialog::showName(QLineEdit* box, const QString& name)
{
    // setText leaves the cursor at the end of the text, which brings the end of a long path into
    // view.
    box->setText(name);
    SetPlainToolTip(box, name);
}

void ConverterDialog::inform(TextId textIndex)
{
    m_platform.messages.inform(this, DisplayText(m_state.texts, textIndex));
}

}  // namespace vdx
