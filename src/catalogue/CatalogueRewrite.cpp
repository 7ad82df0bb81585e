#include "catalogue/CatalogueRewrite.h"

#include "catalogue/FileCopy.h"
#include "catalogue/FileReplace.h"
#include "text/NumberText.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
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

// A reserved file with its descriptor, closed (and so unlocked) when it goes.
struct ReservedFile {
    std::filesystem::path path;
    int fd = -1;

    ReservedFile() = default;
    ReservedFile(const ReservedFile&) = delete;
    ReservedFile& operator=(const ReservedFile&) = delete;
    ~ReservedFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

MaybeError Reserve(const std::filesystem::path& folder, std::string_view timeText, ReservedFile& reserved)
{
    for (int attempt = 1;; ++attempt) {
        std::string name(timeText);
        if (attempt > 1)
            name += "_" + std::to_string(attempt);
        std::filesystem::path candidate = folder / name;
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            reserved.path = std::move(candidate);
            reserved.fd = fd;
            return std::nullopt;
        }
        if (errno != EEXIST)
            return FileError("create", candidate.string(), errno);
    }
}

bool IsDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}

// Skips a run of digits; false when there is none.
bool SkipDigits(std::string_view& text)
{
    size_t count = 0;
    while (count < text.size() && IsDigit(text[count]))
        ++count;
    text.remove_prefix(count);
    return count > 0;
}

// Another process's rewrite holds the lock; a file that is gone meanwhile
// was no leftover either.
bool HeldByARewrite(const std::filesystem::path& file)
{
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return true;
    bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

} // namespace

Expected<std::filesystem::path> ReserveBackupName(const std::filesystem::path& folder,
                                                  std::string_view timeText)
{
    ReservedFile reserved;
    if (MaybeError error = Reserve(folder, timeText, reserved))
        return *error;
    return reserved.path;
}

bool IsBackupName(std::string_view name)
{
    bool whole = SkipDigits(name);
    if (!name.empty() && (name.front() == '.' || name.front() == ',' ||
                          name.front() == NumberLocale::System().decimalSeparator)) {
        name.remove_prefix(1);
        if (!SkipDigits(name))
            return false;
    } else if (!whole) {
        return false;
    }
    if (!name.empty() && name.front() == '_') {
        name.remove_prefix(1);
        if (!SkipDigits(name))
            return false;
    }
    return name.empty();
}

std::vector<std::filesystem::path> FindLeftoverBackups(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> found;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code statError;
        const std::filesystem::path& file = it->path();
        if (!IsBackupName(file.filename().string()) || !it->is_regular_file(statError) ||
            it->file_size(statError) == 0 || statError)
            continue;
        if (!HeldByARewrite(file))
            found.push_back(file);
    }
    std::sort(found.begin(), found.end());
    return found;
}

namespace {

// The steps every rewrite shares: the backup copy named by the time of day
// and locked while the rewrite runs, the catalogue kept up to
// unchangedPrefix() and written on by the plan, the catalogue restored from
// the copy when anything fails, the copy deleted. makeCopy fills the
// reserved backup file; rewrite() may still decline.
Expected<bool> Rewrite(const std::filesystem::path& catalogue, const std::filesystem::path& backupFolder,
                       const std::function<MaybeError(const std::filesystem::path& backup)>& makeCopy,
                       RewritePlan& plan)
{
    const std::string timeText =
        FormatSingle(SecondsSinceMidnight(), NumberLocale::System().decimalSeparator);
    // Locked for as long as the rewrite runs, and deleted before the lock goes.
    ReservedFile reserved;
    if (MaybeError error = Reserve(backupFolder, timeText, reserved))
        return Unchanged(*error, catalogue);
    ::flock(reserved.fd, LOCK_EX | LOCK_NB);
    const std::filesystem::path backup = reserved.path;

    // The copy and its name reach the disk before the catalogue is changed,
    // so a crash in between never loses the old content.
    if (MaybeError error = makeCopy(backup)) {
        RemoveQuietly(backup);
        return Unchanged(*error, catalogue);
    }
    if (!plan.rewrite()) {
        RemoveQuietly(backup);
        return false;
    }
    SyncFolder(backupFolder);
    LineWriter newContent;
    if (MaybeError error = newContent.openKeeping(catalogue, plan.unchangedPrefix())) {
        RemoveQuietly(backup);
        return Unchanged(*error, catalogue);
    }

    MaybeError failure;
    try {
        failure = plan.write(backup, newContent);
    } catch (const Error& error) {
        failure = error;
    } catch (...) {
        newContent.close();
        RestoreFromBackup(catalogue, backup, Error{"The rewrite broke off"});
        throw;
    }
    MaybeError closeError = newContent.close(true);
    if (!failure)
        failure = closeError;
    if (failure)
        return RestoreFromBackup(catalogue, backup, *failure);
    RemoveQuietly(backup);
    return true;
}

// A rewrite that writes the whole new content from the lines of the backup
// copy.
class WholeRewrite final : public RewritePlan {
public:
    explicit WholeRewrite(const WriteNewContent& write) : m_write(write) {}
    void scan(std::string_view, uint64_t) override {}
    MaybeError write(const std::filesystem::path& backup, LineWriter& catalogue) override
    {
        LineReader oldContent;
        if (MaybeError error = oldContent.open(backup))
            return error;
        m_write(oldContent, catalogue);
        return oldContent.error();
    }

private:
    const WriteNewContent& m_write;
};

} // namespace

MaybeError RewriteThroughBackup(const std::filesystem::path& catalogue,
                                const std::filesystem::path& backupFolder,
                                const WriteNewContent& writeNewContent)
{
    WholeRewrite plan(writeNewContent);
    Expected<bool> done = Rewrite(
        catalogue, backupFolder,
        [&catalogue](const std::filesystem::path& backup) { return CopyWholeFile(catalogue, backup, true); },
        plan);
    return done ? MaybeError() : MaybeError(done.error());
}

Expected<bool> RewriteThroughBackup(const std::filesystem::path& catalogue,
                                    const std::filesystem::path& backupFolder, RewritePlan& plan)
{
    // One reading of the catalogue both makes the copy and feeds the plan.
    auto copyAndScan = [&](const std::filesystem::path& backup) -> MaybeError {
        LineWriter copy;
        if (MaybeError error = copy.openKeeping(backup, 0))  // reserved, so empty
            return error;
        LineReader reader;
        if (MaybeError error = reader.open(catalogue))
            return error;
        reader.setReadTap([&copy](std::string_view bytes) { copy.write(bytes); });
        std::string_view block;
        while (reader.nextBlock(block) && !copy.failed())
            plan.scan(block, reader.position() - block.size());
        if (reader.error())
            return reader.error();
        return copy.close(true);
    };
    return Rewrite(catalogue, backupFolder, copyAndScan, plan);
}

} // namespace vdx
