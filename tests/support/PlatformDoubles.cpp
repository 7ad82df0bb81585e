// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/PlatformDoubles.h"

namespace vdx::testing {

// Stands in for the platform's services during tests: calls are logged in public containers, and
// dialog replies come from queues the test fills beforehand. Process outcomes run the other way
// round: starting only parks the handler, and the test later delivers the outcome to it. Settings
// live in a plain map, and event-queue yields become counters with optional callbacks.
void ScriptedMessageBoxes::inform(QWidget*, const QString& text)
{
    shown.push_back(text);
}

bool ScriptedMessageBoxes::ask(QWidget*, const QString& text)
{
    // Logged before the queue is checked, so a question that gets the default No still shows up.
    shown.push_back(text);
    if (answers.empty())
        return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

std::optional<QString> ScriptedFileDialogs::openFile(QWidget*, const FileDialogRequest& request)
{
    requests.push_back({false, request});
    return answer();
}

std::optional<QString> ScriptedFileDialogs::saveFile(QWidget*, const FileDialogRequest& request)
{
    requests.push_back({true, request});
    return answer();
}

std::optional<QString> ScriptedFileDialogs::chooseFolder(QWidget*, const FileDialogRequest& request)
{
    folderRequests.push_back(request);
    return answer();
}

// With "a" and then an empty optional queued, the first call returns "a", the second uses up the
// queued cancel, and the third is cancelled because nothing is left.
std::optional<QString> ScriptedFileDialogs::answer()
{
    if (answers.empty())
        return std::nullopt;
    // A cancelled dialog and a chosen name are told apart before the copy,
    // which keeps gcc from warning about an optional it cannot follow.
    const bool cancelled = !answers.front().has_value();
    // Copied out first, since pop_front() destroys the element.
    const QString chosen = cancelled ? QString() : *answers.front();
    answers.pop_front();
    if (cancelled)
        return std::nullopt;
    return chosen;
}

QString MemorySettingsStore::text(const QString& application, const QString& section, const QString& key,
                                  const QString& defaultValue) const
{
    // A lookup with find() adds no entry, and a stored empty text is returned rather than the
    // default.
    const auto found = values.find({application, section, key});
    return found == values.end() ? defaultValue : found->second;
}

void MemorySettingsStore::setText(const QString& application, const QString& section, const QString& key,
                                  const QString& value)
{
    values[{application, section, key}] = value;
}

void RecordingProcessStarter::start(const QString& program, const QStringList& arguments,
                                    OutcomeHandler onOutcome)
{
    started.push_back({program, arguments});
    waiting.push_back(std::move(onOutcome));
}

bool RecordingProcessStarter::answer(Outcome outcome)
{
    if (waiting.empty())
        return false;
    // Taken off the queue before it runs, so a handler that calls start() or answer() again finds
    // the queue already up to date.
    const OutcomeHandler handler = std::move(waiting.front());
    waiting.pop_front();
    if (handler)
        handler(outcome);
    return true;
}

void ScriptedEventQueue::processEvents()
{
    // Raised before the callback, which therefore sees 1 during the first yield.
    ++yields;
    if (onYield)
        onYield();
}

void ScriptedEventQueue::processEventsWithoutUserInput()
{
    ++quietYields;
    if (onQuietYield)
        onQuietYield();
}

}  // namespace vdx::testing
