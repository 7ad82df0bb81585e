#include "support/PlatformDoubles.h"

namespace vdx::testing {

void ScriptedMessageBoxes::inform(QWidget*, const QString& text)
{
    shown.push_back(text);
}

bool ScriptedMessageBoxes::ask(QWidget*, const QString& text)
{
    shown.push_back(text);
    if (answers.empty())
        return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

std::optional<QString> ScriptedFileDialogs::openFile(QWidget*, const FileDialogRequest& request)
{
    return answer(false, request);
}

std::optional<QString> ScriptedFileDialogs::saveFile(QWidget*, const FileDialogRequest& request)
{
    return answer(true, request);
}

std::optional<QString> ScriptedFileDialogs::answer(bool save, const FileDialogRequest& request)
{
    requests.push_back({save, request});
    if (answers.empty())
        return std::nullopt;
    std::optional<QString> chosen = answers.front();
    answers.pop_front();
    return chosen;
}

QString MemorySettingsStore::text(const QString& application, const QString& section,
                                  const QString& key, const QString& defaultValue) const
{
    const auto found = values.find({application, section, key});
    return found == values.end() ? defaultValue : found->second;
}

void MemorySettingsStore::setText(const QString& application, const QString& section,
                                  const QString& key, const QString& value)
{
    values[{application, section, key}] = value;
}

bool RecordingProcessStarter::startDetached(const QString& program, const QStringList& arguments)
{
    started.push_back({program, arguments});
    return succeed;
}

void ScriptedEventQueue::processEvents()
{
    ++yields;
    if (onYield)
        onYield();
}

} // namespace vdx::testing
