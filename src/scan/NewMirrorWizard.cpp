// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "scan/NewMirrorWizard.h"

#include "catalogue/MirrorListModel.h"
#include "common/AppState.h"
#include "lang/MessageText.h"
#include "lang/TextIds.h"
#include "platform/NativePath.h"
#include "platform/PlainText.h"
#include "scan/CheckMirrorName.h"
#include "scan/DirExplorer.h"
#include "scan/ScanProgressWindow.h"
#include "text/CaseFold.h"
#include "text/CodePage.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

namespace vdx {

namespace {

bool SameEntry(const Drive& a, const Drive& b)
{
    return a.kind == b.kind && a.rootPath == b.rootPath;
}

}  // namespace

// The designed places in twips, one control per line.
// clang-format off
FormDesign NewMirrorWizard::Design()
{
    constexpr QRgb kRed = qRgb(255, 0, 0);
    constexpr QRgb kGreen = qRgb(0, 160, 0);
    return {kForm, "skapa spegling va enhet", 5430, 4350, false, {
        {ControlKind::Frame, "Frame1", "", {120, 120, 5175, 855}, "steg 1"},
        {ControlKind::Label, "Label1", "Frame1", {120, 240, 1935, 495}, "välj en enhet"},
        {ControlKind::DriveList, "Drive1", "Frame1", {2160, 240, 2895, 315}, ""},
        {ControlKind::Label, "Label5", "Frame1", {2160, 600, 2895, 255}, "Enheten är inaktiv, välj en annan enhet.", kHidden, kRed, {"Arial", 8.25}},
        {ControlKind::Frame, "Frame2", "", {120, 1080, 5175, 1335}, "steg 2"},
        {ControlKind::Label, "Label2", "Frame2", {120, 240, 1815, 735}, "Välj ett namn för speglingen:"},
        {ControlKind::TextBox, "Text1", "Frame2", {2160, 240, 2895, 285}, "noname"},
        {ControlKind::Label, "Label3", "Frame2", {2160, 600, 2895, 615}, "Namnet som är inskrivet finns redan, välj ett annat namn", 0, kRed, {"Arial", 8.25}},
        {ControlKind::Label, "Label4", "Frame2", {2160, 600, 2895, 615}, "Namnet som är inskrivet går bra att använda.", kHidden, kGreen, {"Arial", 8.25}},
        {ControlKind::Frame, "Frame4", "", {120, 2520, 5175, 735}, "steg 3"},
        {ControlKind::Label, "Label7", "Frame4", {120, 240, 1815, 495}, "Vilka filtyper som ska registreras (*.*  = alla filer)"},
        {ControlKind::TextBox, "Text2", "Frame4", {2160, 240, 2895, 285}, "*.*"},
        {ControlKind::Frame, "Frame3", "", {120, 3360, 5175, 855}, "steg 4"},
        {ControlKind::Label, "Label6", "Frame3", {120, 240, 2415, 495}, "Label6"},
        {ControlKind::Button, "Command1", "Frame3", {3000, 360, 975, 330}, "Start", kDefaultButton},
        {ControlKind::Button, "Command2", "Frame3", {4080, 360, 975, 330}, "Avbryt"},
    }};
}
// clang-format on

NewMirrorWizard::NewMirrorWizard(AppState& state, Platform platform, const MirrorListModel& mirrorList,
                                 QWidget* parent)
    : DesignedForm(Design(), parent), m_state(state), m_platform(platform), m_mirrorList(mirrorList)
{
    m_driveList = control<QComboBox>("Drive1");
    m_driveNotReadyLabel = control<QLabel>("Label5");
    m_nameBox = control<QLineEdit>("Text1");
    m_nameRefusedLabel = control<QLabel>("Label3");
    m_nameAcceptedLabel = control<QLabel>("Label4");
    m_patternBox = control<QLineEdit>("Text2");

    // Load: the current drive counts as ready; the preset name has not been
    // checked, so Start refuses until the name is edited.
    m_driveReady = true;
    m_nameAccepted = false;
    fillDriveList();

    connect(m_driveList, &QComboBox::activated, this, &NewMirrorWizard::driveChosen);
    // A long entry, such as a home folder deep in the tree, is cut by the
    // box's design width; its tool tip shows it whole.
    connect(m_driveList, &QComboBox::currentTextChanged, this,
            [this](const QString& entry) { SetPlainToolTip(m_driveList, entry); });
    connect(m_nameBox, &QLineEdit::textChanged, this, &NewMirrorWizard::checkMirrorName);
    connect(control<QPushButton>("Command1"), &QPushButton::clicked, this, &NewMirrorWizard::start);
    connect(control<QPushButton>("Command2"), &QPushButton::clicked, this, &QWidget::hide);
    setCloseButton(control<QPushButton>("Command2"));
}

void NewMirrorWizard::setStartHandler(std::function<void(const ScanOrder&)> start)
{
    m_start = std::move(start);
}

void NewMirrorWizard::showEvent(QShowEvent* event)
{
    fillDriveList();
    // The list may have changed since the name was typed: a scan, another
    // catalogue opened.
    if (m_nameChecked)
        checkMirrorName(m_nameBox->text());
    DesignedForm::showEvent(event);
}

QString NewMirrorWizard::entryText(const Drive& drive) const
{
    if (drive.kind == DriveKind::HomeFolder)
        return TextWithArgument(m_state.texts, kTextHomeFolder, QDir::toNativeSeparators(drive.rootPath));
    return drive.displayName;
}

// Lists the platform's drives, the chosen folder and, last, the entry that
// chooses a folder. The chosen entry stays chosen; the first time, and when
// it has gone, the home folder is chosen (the current drive).
void NewMirrorWizard::fillDriveList()
{
    m_drives = m_platform.drives.drives();
    if (m_chosenFolder)
        m_drives.push_back(
            {*m_chosenFolder, QDir::toNativeSeparators(*m_chosenFolder), true, DriveKind::Volume, {}});

    const QSignalBlocker quiet(m_driveList);
    m_driveList->clear();
    for (const Drive& drive : m_drives)
        m_driveList->addItem(entryText(drive));
    m_driveList->addItem(DisplayText(m_state.texts, kTextChooseFolderEntry));
    // The popup is as wide as its longest entry; the box keeps its design width.
    QAbstractItemView* popup = m_driveList->view();
    popup->setMinimumWidth(popup->sizeHintForColumn(0) + popup->frameWidth() * 2);

    auto at = [this](auto matches) {
        return int(std::find_if(m_drives.begin(), m_drives.end(), matches) - m_drives.begin());
    };
    int index =
        m_chosen ? at([this](const Drive& d) { return SameEntry(d, *m_chosen); }) : folderEntryIndex();
    const bool chosenGone = m_chosen && index == folderEntryIndex();
    if (index == folderEntryIndex())
        index = at([](const Drive& d) { return d.kind == DriveKind::HomeFolder; });
    if (index == folderEntryIndex())
        index = m_drives.empty() ? -1 : 0;
    m_driveList->setCurrentIndex(index);
    SetPlainToolTip(m_driveList, m_driveList->currentText());
    if (index < 0) {
        m_chosen.reset();
        return;
    }
    if (chosenGone)
        driveChosen(index);
    else
        m_chosen = m_drives[size_t(index)];
}

// Change of Drive1: the chosen drive becomes the one to scan if it can be
// listed; otherwise Label5 says so. The selection stays either way.
void NewMirrorWizard::driveChosen(int index)
{
    if (index == folderEntryIndex()) {
        chooseFolder();
        return;
    }
    if (index < 0 || index > folderEntryIndex())
        return;
    m_chosen = m_drives[size_t(index)];
    m_driveReady = m_chosen->ready && CanListFolder(NativePath(m_chosen->rootPath));
    m_driveNotReadyLabel->setVisible(!m_driveReady);
}

// The last entry: any folder, scanned as if it were a drive. Cancelling
// keeps the entry chosen before.
void NewMirrorWizard::chooseFolder()
{
    FileDialogRequest request;
    request.purpose = FileDialogPurpose::ScanFolder;
    request.title = DisplayText(m_state.texts, kTextChooseFolderTitle);
    const std::optional<QString> folder = m_platform.fileDialogs.chooseFolder(this, request);
    if (!folder || folder->isEmpty()) {
        const auto previous = m_chosen
            ? std::find_if(m_drives.begin(), m_drives.end(),
                           [this](const Drive& d) { return SameEntry(d, *m_chosen); })
            : m_drives.end();
        const QSignalBlocker quiet(m_driveList);
        m_driveList->setCurrentIndex(previous == m_drives.end() ? -1 : int(previous - m_drives.begin()));
        SetPlainToolTip(m_driveList, m_driveList->currentText());
        return;
    }
    m_chosenFolder = QDir::cleanPath(*folder);
    m_chosen = Drive{*m_chosenFolder, QString(), true, DriveKind::Volume, {}};
    fillDriveList();
    driveChosen(m_driveList->currentIndex());
}

// Change of Text1. Writing a normalised text back is itself a change and
// runs this again, which then finds nothing to change.
void NewMirrorWizard::checkMirrorName(const QString& typed)
{
    const MirrorNameCheck check =
        CheckMirrorName(EncodeCp1252(typed), m_mirrorList.names(), NumberLocale::System());
    m_nameChecked = true;
    m_nameAccepted = check.accepted;
    m_nameRefusedLabel->setVisible(!check.accepted);
    m_nameAcceptedLabel->setVisible(check.accepted);
    if (!check.accepted)
        return;  // a refused text stays as typed
    // Also shows a character the code page lacks as the "?" it is recorded as.
    const QString normalised = DecodeCp1252(check.text);
    // The name as typed is kept beside the mirror; the box shows the "?"
    // the catalogue records. A change of the shown text forgets it.
    if (normalised != typed) {
        m_fullName = typed;
        m_nameBox->setText(normalised);
    } else if (EncodeCp1252(m_fullName) != check.text) {
        m_fullName.clear();
    }
    m_nameBox->setCursorPosition(int(m_nameBox->text().size()));
}

// Start: only a ready drive and an accepted, non-empty name that is not in
// the list now (it may have been used since it was accepted) go on.
void NewMirrorWizard::start()
{
    const std::string name = EncodeCp1252(m_nameBox->text());
    const std::vector<std::string>& listed = m_mirrorList.names();
    const bool inList = std::any_of(listed.begin(), listed.end(), [&name](const std::string& entry) {
        return EqualsIgnoringCase(name, entry);
    });
    if (name.empty() || !m_nameAccepted || !m_driveReady || inList || !m_chosen) {
        m_platform.messages.inform(this, DisplayText(m_state.texts, kTextScanCannotStart));
        return;
    }
    const ScanOrder order{NativePath(m_chosen->rootPath), name, EncodeCp1252(m_patternBox->text()),
                          m_fullName.toStdString()};
    if (m_start)
        m_start(order);
}

}  // namespace vdx
