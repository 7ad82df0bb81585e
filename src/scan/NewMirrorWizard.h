// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/DesignedForm.h"
#include "platform/Platform.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QShowEvent;

namespace vdx {

struct AppState;
struct ScanOrder;
class MirrorListModel;

// Form5: the new-mirror wizard: drive, name, file types, start. It keeps its
// fields from one opening to the next and is never reset.
class NewMirrorWizard final : public DesignedForm {
    Q_OBJECT

public:
    NewMirrorWizard(AppState& state, Platform platform, const MirrorListModel& mirrorList,
                    QWidget* parent = nullptr);

    static constexpr FormNumber kForm = FormNumber::NewMirror;
    static FormDesign Design();

    // What Start does once its checks pass: the scan (Starta of Form4).
    void setStartHandler(std::function<void(const ScanOrder&)> start);

    // The chosen drive could be listed when it was chosen.
    bool driveReady() const { return m_driveReady; }
    // The name box's text passed CheckMirrorName.
    bool nameAccepted() const { return m_nameAccepted; }

protected:
    // The drive list is read afresh at every opening, so drives plugged in
    // meanwhile appear; the chosen entry stays chosen. A name checked
    // before is checked again against the list as it is now.
    void showEvent(QShowEvent* event) override;

private:
    void fillDriveList();
    int folderEntryIndex() const { return int(m_drives.size()); }
    QString entryText(const Drive& drive) const;
    void driveChosen(int index);
    void chooseFolder();
    void checkMirrorName(const QString& typed);
    void start();

    AppState& m_state;
    Platform m_platform;
    const MirrorListModel& m_mirrorList;
    std::function<void(const ScanOrder&)> m_start;

    bool m_driveReady = false;
    bool m_nameAccepted = false;
    QString m_fullName;  // the name as typed, where the code page lost characters of it
    // The name box has been checked at least once; the preset name stands
    // refused until it is.
    bool m_nameChecked = false;
    // The entries of Drive1 but its last ("choose any folder"), in order.
    std::vector<Drive> m_drives;
    std::optional<Drive> m_chosen;  // the entry the scan would read
    std::optional<QString> m_chosenFolder;  // a folder chosen to scan as a drive

    QComboBox* m_driveList = nullptr;
    QLabel* m_driveNotReadyLabel = nullptr;
    QLineEdit* m_nameBox = nullptr;
    QLabel* m_nameRefusedLabel = nullptr;
    QLabel* m_nameAcceptedLabel = nullptr;
    QLineEdit* m_patternBox = nullptr;
};

}  // namespace vdx
