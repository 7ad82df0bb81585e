#include "catalogue/CatalogueRewrite.h"

#include "catalogue/FileCopy.h"
#include "text/NumberText.h"

#include <cerrno>
#include <fcntl.h>
#include <functional>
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

namespace {

// The steps every rewrite shares: the backup copy named by the time of day,
// the catalogue kept up to unchangedPrefix() and written on by write, the
// catalogue restored from the copy when anything fails, the copy deleted.
// makeCopy fills the reserved backup file; rewrite() may still decline.
Expected<bool> Rewrite(const std::filesystem::path& catalogue, const std::filesystem::path& backupFolder,
                       const std::function<MaybeError(const std::filesystem::path& backup)>& makeCopy,
                       RewritePlan& plan)
{
    const std::string timeText =
        FormatSingle(SecondsSinceMidnight(), NumberLocale::System().decimalSeparator);
    Expected<std::filesystem::path> reserved = ReserveBackupName(backupFolder, timeText);
    if (!reserved)
        return Unchanged(reserved.error(), catalogue);
    const std::filesystem::path backup = *reserved;

    // The old content stays whole in the backup copy until the new one is
    // written and closed. Neither is forced to the disk: that would make a
    // rewrite cost several times a plain copy of the file.
    if (MaybeError error = makeCopy(backup)) {
        RemoveQuietly(backup);
        return Unchanged(*error, catalogue);
    }
    if (!plan.rewrite()) {
        RemoveQuietly(backup);
        return false;
    }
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
    MaybeError closeError = newContent.close();
    if (!failure)
        failure = closeError;
    if (failure)
        return RestoreFromBackup(catalogue, backup, *failure);
    RemoveQuietly(backup);
    return true;
}

// A rewrite that only writes lines from the start of the backup copy on.
class WholeRewrite final : public RewritePlan {
public:
    WholeRewrite(const WriteNewContent& write, uint64_t unchangedPrefix)
        : m_write(write), m_unchangedPrefix(unchangedPrefix)
    {
    }
    void scan(std::string_view, uint64_t) override {}
    uint64_t unchangedPrefix() const override { return m_unchangedPrefix; }
    MaybeError write(const std::filesystem::path& backup, LineWriter& catalogue) override
    {
        LineReader oldContent;
        if (MaybeError error = oldContent.open(backup, m_unchangedPrefix))
            return error;
        m_write(oldContent, catalogue);
        return oldContent.error();
    }

private:
    const WriteNewContent& m_write;
    uint64_t m_unchangedPrefix;
};

} // namespace

MaybeError RewriteThroughBackup(const std::filesystem::path& catalogue,
                                const std::filesystem::path& backupFolder,
                                const WriteNewContent& writeNewContent, uint64_t unchangedPrefix)
{
    WholeRewrite plan(writeNewContent, unchangedPrefix);
    Expected<bool> done = Rewrite(
        catalogue, backupFolder,
        [&catalogue](const std::filesystem::path& backup) { return CopyWholeFile(catalogue, backup, false); },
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
        return copy.close();
    };
    return Rewrite(catalogue, backupFolder, copyAndScan, plan);
}

} // namespace vdx
