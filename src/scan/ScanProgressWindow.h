// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/DesignedForm.h"
#include "platform/Platform.h"
#include "scan/FilePattern.h"
#include "scan/MirrorUpdate.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

class QLabel;
class QPushButton;

namespace vdx {

struct AppState;

// What the scan needs of the main window.
struct ScanWindowHooks {
    // Disabled while the scan runs; the parent of its messages.
    QWidget* mainWindow = nullptr;
    // Adds the new name to the mirror list as its current entry.
    std::function<void(const std::string& mirrorName)> listScannedMirror;
    // Shows a status text (code-page bytes).
    std::function<void(const std::string& text)> setStatusLine;
};

// What the wizard hands to the scan.
struct ScanOrder {
    std::filesystem::path root;  // walked as the drive root
    std::string mirrorName;  // code-page bytes, checked by the wizard
    std::string pattern;  // code-page bytes; empty keeps the last scan's
    std::string fullName = {};  // UTF-8 as typed, where the code page lost characters of it
};

// Form4: the window shown while a drive is scanned into a new mirror.
class ScanProgressWindow final : public DesignedForm {
    Q_OBJECT

public:
    ScanProgressWindow(AppState& state, Platform platform, ScanWindowHooks hooks, QWidget* parent = nullptr);

    static constexpr FormNumber kForm = FormNumber::ScanProgress;
    static FormDesign Design();

    // Hides the wizard, walks the root into a scratch file and inserts the
    // new mirror first in the open catalogue, with the main window disabled
    // and this window showing the progress; then adds the name to the main
    // window's list as its current entry. A failure is shown and leaves the
    // catalogue as it was.
    void Starta(const ScanOrder& order, QWidget& wizard);

    // Walks a mirror's folder for an update with this window showing the
    // progress, as for a scan, and compares it with the mirror's section;
    // Cancel stops the walk and the update comes back cancelled. The
    // catalogue is not changed.
    Expected<PreparedUpdate> PrepareUpdate(UpdateRequest request);

    // Escape (and a close) asks the running scan to stop, as Cancel does.
    void reject() override;

private:
    // Shows this window, modal, with the main window disabled; and back.
    void beginWalk(const std::filesystem::path& root);
    void endWalk();
    void showProgress(uint64_t recordedSoFar, std::string_view folder);
    // The status line after a scan: what was skipped, how many names needed
    // their originals kept.
    void reportSkipped(uint64_t skipped, uint64_t originalNames = 0);
    void requestCancel();

    AppState& m_state;
    Platform m_platform;
    ScanWindowHooks m_hooks;
    // The file listing's pattern: the last scan's, "*.*" before the first.
    FilePattern m_pattern;
    Clock::TimePoint m_lastRefresh;

    QLabel* m_countLabel = nullptr;  // files recorded so far
    QLabel* m_folderLabel = nullptr;  // the folder being read
    QPushButton* m_cancelButton = nullptr;

    bool m_scanning = false;
    bool m_cancelRequested = false;
};

}  // namespace vdx
