// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/Platform.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace vdx::testing {

// Records every message; answers questions from a queue (No when empty).
class ScriptedMessageBoxes final : public MessageBoxes {
public:
    void inform(QWidget* parent, const QString& text) override;
    bool ask(QWidget* parent, const QString& text) override;

    std::vector<QString> shown;  // informs and questions, in order
    std::deque<bool> answers;
};

// Records every request; answers from a queue (cancelled when empty).
class ScriptedFileDialogs final : public FileDialogs {
public:
    struct Request {
        bool save = false;
        FileDialogRequest request;
    };

    std::optional<QString> openFile(QWidget* parent, const FileDialogRequest& request) override;
    std::optional<QString> saveFile(QWidget* parent, const FileDialogRequest& request) override;
    std::optional<QString> chooseFolder(QWidget* parent, const FileDialogRequest& request) override;

    std::vector<Request> requests;  // open and save
    std::vector<FileDialogRequest> folderRequests;
    std::deque<std::optional<QString>> answers;  // for all three

private:
    std::optional<QString> answer();
};

class MemorySettingsStore final : public SettingsStore {
public:
    QString text(const QString& application, const QString& section, const QString& key,
                 const QString& defaultValue) const override;
    void setText(const QString& application, const QString& section, const QString& key,
                 const QString& value) override;

    std::map<std::tuple<QString, QString, QString>, QString> values;
};

class FixedDriveList final : public DriveList {
public:
    std::vector<Drive> drives() const override { return fixed; }

    std::vector<Drive> fixed;
};

// Records every start; each waits for the test to say what became of it.
class RecordingProcessStarter final : public ProcessStarter {
public:
    struct Start {
        QString program;
        QStringList arguments;
    };

    void start(const QString& program, const QStringList& arguments, OutcomeHandler onOutcome) override;
    // Answers the oldest start still waiting; false when none waits.
    bool answer(Outcome outcome);

    std::vector<Start> started;
    std::deque<OutcomeHandler> waiting;
};

// Counts the yields; runs onYield at each, to act as the user meanwhile.
// Yields without user input are counted apart and run onQuietYield, which
// may look at the windows but stands for no user action.
class ScriptedEventQueue final : public EventQueue {
public:
    void processEvents() override;
    void processEventsWithoutUserInput() override;

    int yields = 0;
    std::function<void()> onYield;
    int quietYields = 0;
    std::function<void()> onQuietYield;
};

// Stands still until the test moves it on.
class ScriptedClock final : public Clock {
public:
    TimePoint now() const override { return time; }
    void advance(std::chrono::milliseconds by) { time += by; }

    TimePoint time = TimePoint(std::chrono::hours(1));
};

// Every double, owned together.
class ScriptedPlatform {
public:
    Platform platform() { return {messages, fileDialogs, settings, drives, processes, events, clock}; }

    ScriptedMessageBoxes messages;
    ScriptedFileDialogs fileDialogs;
    MemorySettingsStore settings;
    FixedDriveList drives;
    RecordingProcessStarter processes;
    ScriptedEventQueue events;
    ScriptedClock clock;
};

}  // namespace vdx::testing
