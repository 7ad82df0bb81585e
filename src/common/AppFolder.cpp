// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/AppFolder.h"

#include <QCoreApplication>
#include <QString>

#include <optional>

namespace vdx {

namespace {

// Finds the folder with the program's data and resolves names with backslashes and loose case to
// paths inside a folder. ProgramFolder() looks up where the binary lies and leaves the choice of
// folder to ProgramFolderFor(). ResolveInFolder() goes down one component at a time, looking each
// up with FindEntry() in the path resolved so far.
QString FromNative(const std::string& name)
{
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

// The entry of folder named `component` when it exists as written; otherwise
// the first (by byte order, so the choice is stable) entry whose name equals
// it without regard to case; otherwise nothing.
std::optional<std::filesystem::path> FindEntry(const std::filesystem::path& folder,
                                               const std::string& component)
{
    std::error_code error;
    std::filesystem::path exact = folder / component;
    // symlink_status does not follow a link, so one whose target is gone still counts as the
    // entry.
    if (std::filesystem::exists(std::filesystem::symlink_status(exact, error)))
        return exact;
    const QString wanted = FromNative(component);
    std::optional<std::string> best;
    // increment(error) ends the loop on a read error, where ++ would throw.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::string name = it->path().filename().string();
        // For "language", "LANGUAGE" wins over "Language", as "A" (0x41) comes before "a" (0x61).
        if ((!best || name < *best) && FromNative(name).compare(wanted, Qt::CaseInsensitive) == 0)
            best = std::move(name);
    }
    if (!best)
        return std::nullopt;
    return folder / *best;
}

}  // namespace

std::filesystem::path ProgramFolder()
{
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error && program.has_parent_path())
        return ProgramFolderFor(program.parent_path());
    // applicationDirPath() needs an application object, so it is asked only when there is one.
    if (QCoreApplication::instance())
        return ProgramFolderFor(QCoreApplication::applicationDirPath().toStdString());
    return std::filesystem::current_path(error);
}

std::filesystem::path ProgramFolderFor(const std::filesystem::path& binaryFolder)
{
    std::error_code error;
    if (std::filesystem::is_directory(binaryFolder / "language", error))
        return binaryFolder;
    // For a binary in /usr/bin this is /usr/share/vellumdex.
    std::filesystem::path shared = binaryFolder.parent_path() / "share" / "vellumdex";
    if (std::filesystem::is_directory(shared, error))
        return shared;
    return binaryFolder;
}

std::filesystem::path ResolveInFolder(const std::filesystem::path& folder, std::string_view backslashName)
{
    std::filesystem::path resolved = folder;
    bool searching = true;  // once a component is missing, nothing below it exists
    size_t start = 0;
    while (start <= backslashName.size()) {
        size_t stop = backslashName.find('\\', start);
        if (stop == std::string_view::npos)
            stop = backslashName.size();
        std::string component(backslashName.substr(start, stop - start));
        start = stop + 1;
        // Leading, doubled and trailing backslashes give empty components, which add nothing to
        // the path.
        if (component.empty())
            continue;
        std::optional<std::filesystem::path> found;
        if (searching)
            found = FindEntry(resolved, component);
        searching = found.has_value();
        // With only "language" in the folder, "Language\alllngs.dat" becomes language/alllngs.dat:
        // the first component takes the spelling on disk, the missing one keeps its own.
        resolved = found ? *found : resolved / component;
    }
    return resolved;
}

}  // namespace vdx
