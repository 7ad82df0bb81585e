#include "catalogue/CatalogueRewrite.h"

#include "catalogue/FileCopy.h"
#include "text/NumberText.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace vdx {

namespace {

void RemoveQuietly(const std::filesystem::path& file)
{
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

std::string Quoted(const std::filesystem::path& file)
{
    return "\"" + file.string() + "\"";
}

Error Unchanged(const Error& failure, const std::filesystem::path& catalogue)
{
    return Error{failure.message + ". The catalogue " + Quoted(catalogue) + " was not changed."};
}

// The catalogue is incomplete: put the old content back, and let go of the
// backup copy only when that worked.
Error RestoreFromBackup(const std::filesystem::path& catalogue,
                        const std::filesystem::path& backup, const Error& failure)
{
    if (MaybeError restoreError = CopyWholeFile(backup, catalogue, true)) {
        return Error{failure.message + ". The catalogue " + Quoted(catalogue) +
                     " could not be restored (" + restoreError->message +
                     "); its old content is kept in " + Quoted(backup) + "."};
    }
    RemoveQuietly(backup);
    return Error{failure.message + ". The catalogue " + Quoted(catalogue) +
                 " was restored unchanged from its backup copy."};
}

} // namespace

Expected<std::filesystem::path> ReserveBackupName(const std::filesystem::path& folder,
                                                  std::string_view timeText)
{
    for (int attempt = 1;; ++attempt) {
        std::string name(timeText);
        if (attempt > 1)
            name += "_" + std::to_string(attempt);
        std::filesystem::path candidate = folder / name;
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        if (errno != EEXIST)
            return FileError("create", candidate.string(), errno);
    }
}

MaybeError RewriteThroughBackup(const std::filesystem::path& catalogue,
                                const std::filesystem::path& backupFolder,
                                const WriteNewContent& writeNewContent)
{
    const std::string timeText =
        FormatSingle(SecondsSinceMidnight(), NumberLocale::System().decimalSeparator);
    Expected<std::filesystem::path> reserved = ReserveBackupName(backupFolder, timeText);
    if (!reserved)
        return Unchanged(reserved.error(), catalogue);
    const std::filesystem::path backup = *reserved;

    // The copy reaches the disk before the catalogue is emptied, so a crash
    // in between never loses the old content.
    if (MaybeError error = CopyWholeFile(catalogue, backup, true)) {
        RemoveQuietly(backup);
        return Unchanged(*error, catalogue);
    }
    LineReader oldContent;
    if (MaybeError error = oldContent.open(backup)) {
        RemoveQuietly(backup);
        return Unchanged(*error, catalogue);
    }
    LineWriter newContent;
    if (MaybeError error = newContent.open(catalogue)) {
        RemoveQuietly(backup);
        return Unchanged(*error, catalogue);
    }

    MaybeError failure;
    try {
        writeNewContent(oldContent, newContent);
    } catch (const Error& error) {
        failure = error;
    } catch (...) {
        newContent.close();
        oldContent.close();
        RestoreFromBackup(catalogue, backup, Error{"The rewrite broke off"});
        throw;
    }
    if (!failure)
        failure = oldContent.error();
    oldContent.close();
    MaybeError closeError = newContent.close(true);
    if (!failure)
        failure = closeError;
    if (failure)
        return RestoreFromBackup(catalogue, backup, *failure);
    RemoveQuietly(backup);
    return std::nullopt;
}

} // namespace vdx
