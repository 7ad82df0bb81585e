/*
 * Gives a file new content by writing a sibling file and renaming it over the old name, which on
 * POSIX swaps the two in one step. The order matters: the partial file is written and closed,
 * given the old permission bits, renamed, and only then is the folder synced. One error value runs
 * through these steps, and once it is set the rename is skipped and the partial file deleted.
 */
#include "catalogue/FileReplace.h"

#include "catalogue/CatalogueRewrite.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vdx {

namespace {

std::filesystem::path FolderOf(const std::filesystem::path& file)
{
    // A bare name such as "a.bup" has an empty parent path, which open() would reject, so "."
    // stands in.
    return file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
}

} // namespace

void SyncFolder(const std::filesystem::path& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

MaybeError ReplaceFile(const std::filesystem::path& target, const WriteFileContent& write)
{
    std::error_code ignored;
    const bool existed = std::filesystem::exists(target, ignored);
    // A name that links to the file replaces the file, not the link.
    std::filesystem::path file = target;
    if (existed && std::filesystem::is_symlink(target, ignored))
        file = std::filesystem::canonical(target, ignored);
    if (file.empty())
        file = target;
    // Taken from the resolved file, not the link, because rename cannot cross file systems.
    const std::filesystem::path folder = FolderOf(file);
    auto failed = [&](const Error& error) {
        return Error{error.message + ". \"" + target.string() + "\" was " +
                     (existed ? "not changed." : "not created.")};
    };
    Expected<std::filesystem::path> reserved = ReserveBackupName(folder, file.filename().string() + ".part");
    if (!reserved)
        return failed(reserved.error());
    const std::filesystem::path partial = *reserved;

    LineWriter out;
    MaybeError error = out.open(partial);
    if (!error) {
        MaybeError contentError = write(out);
        // Closed even after a content error, whose message then takes precedence.
        MaybeError closeError = out.close(true);
        error = contentError ? contentError : closeError;
    }
    if (!error) {
        struct stat old {};
        if (::stat(file.c_str(), &old) == 0 && S_ISREG(old.st_mode))
            ::chmod(partial.c_str(), old.st_mode & 07777);
        if (std::rename(partial.c_str(), file.c_str()) != 0)
            error = FileError("write", file.string(), errno);
    }
    if (error) {
        std::filesystem::remove(partial, ignored);
        return failed(*error);
    }
    SyncFolder(folder);
    return std::nullopt;
}

} // namespace vdx
