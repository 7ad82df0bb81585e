// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "io/FileCommit.h"

#include "io/Interrupts.h"
#include "io/WorkFiles.h"
#include "io/WriteHooks.h"
#include "text/NumberText.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

namespace vdx {

namespace {

// Replaces or creates a file under a lock, so that a change that fails normally leaves the old
// content standing. The target is opened and locked, the caller's callbacks may look at the old
// content and decline, and then one of two ways is taken: a temporary file renamed over the
// target, or a rewrite in place after a flushed backup copy. The in-place way copies the backup
// back when writing fails, and keeps it when even that fails. Copies left by killed changes are
// found later in the work folder, paired with the path in their record.
constexpr size_t kCopyBlock = size_t(4) << 20;
// Used both to name a temporary and to find leftover ones, so the two must agree on it.
const std::string kTempMark = ".vdx-";
// The record of a copy named NAME is NAME.catalogue: makeBackup() writes that pair of names and
// FindLeftoverBackups() relies on it in both directions.
const std::string kRecordSuffix = ".catalogue";

std::string Quoted(const std::filesystem::path& file)
{
    return "\"" + file.string() + "\"";
}

std::filesystem::path FolderOf(const std::filesystem::path& file)
{
    // A bare name such as "a.txt" has an empty parent path, which cannot be opened or searched as
    // a folder; "." can.
    return file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
}

// A descriptor closed when it goes.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { reset(); }
    int get() const { return m_fd; }
    // Closes what is held before taking over fd; without an argument it only closes. A flock goes
    // with the last descriptor of its open file, so this can also end a lock.
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

// A name given through symbolic links stands for the file they lead to: that
// file is changed and the links stay.
std::filesystem::path FollowLinks(std::filesystem::path file)
{
    // The limit ends a loop such as a to b to a. The name reached by then is still a link, and
    // opening it reports the failure.
    for (int depth = 0; depth < 40; ++depth) {
        std::error_code error;
        if (!std::filesystem::is_symlink(file, error))
            break;
        std::filesystem::path next = std::filesystem::read_symlink(file, error);
        if (error)
            break;
        // A relative link counts from the folder of the link, not from the working folder: /a/link
        // leading to ../b/f becomes /a/../b/f.
        file = next.is_absolute() ? next : FolderOf(file) / next;
    }
    return file;
}

bool IsDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}

// Takes the leading digits off text and tells whether there were some: "12_2" leaves "_2" and
// gives true, "_2" stays as it is and gives false.
bool SkipDigits(std::string_view& text)
{
    size_t count = 0;
    while (count < text.size() && IsDigit(text[count]))
        ++count;
    text.remove_prefix(count);
    return count > 0;
}

bool EndsWith(const std::string& text, const std::string& end)
{
    // The sizes are compared first, since the subtraction would wrap around for a text shorter
    // than the end.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Scratch files, backup copies not yet complete and records not yet named:
// none holds the only copy of anything.
bool IsUnfinishedWorkFile(const std::string& name)
{
    return name.rfind("tfile.", 0) == 0 || EndsWith(name, ".part");
}

// Copies all of from into to, both from their first byte; to is cut to size.
MaybeError CopyDescriptor(int from, const std::string& fromName, int to, const std::string& toName,
                          bool interruptible)
{
    // Both offsets are kept here and passed to each call, so the positions of the descriptors
    // neither matter nor move. That lets a descriptor be copied from its first byte after a reader
    // has used it.
    off_t in = 0;
    off_t out = 0;
    bool inKernel = true;
    std::unique_ptr<char[]> block;
    for (;;) {
        if (interruptible && InterruptSignal())
            return Error{InterruptReason()};
        BeforeFileStep("write");
        ssize_t copied = -1;
        if (inKernel) {
            copied = ::copy_file_range(from, &in, to, &out, kCopyBlock, 0);
            if (copied < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                // in and out keep their values, so the slower way goes on exactly where the
                // kernel's copying stopped.
                inKernel = false;  // not between these files: through a block here
                continue;
            }
        } else {
            if (!block)
                block.reset(new char[kCopyBlock]);
            copied = ::pread(from, block.get(), kCopyBlock, in);
            if (copied < 0 && errno != EINTR)
                return FileError("read", fromName, errno);
            // pwrite may take less than it was given: done and out move by what was really written
            // until the block is out.
            for (ssize_t done = 0; copied > 0 && done < copied;) {
                const ssize_t put = ::pwrite(to, block.get() + done, size_t(copied - done), out);
                if (put < 0 && errno == EINTR)
                    continue;
                // Writing nothing without an error would repeat forever, so it is reported as a
                // full disk.
                if (put <= 0)
                    return FileError("write", toName, put < 0 ? errno : ENOSPC);
                done += put;
                out += put;
            }
            if (copied > 0)
                in += copied;
        }
        if (copied < 0 && errno == EINTR)
            continue;
        if (copied < 0)
            return FileError("write", toName, errno);
        if (copied == 0)
            break;
    }
    BeforeFileStep("truncate");
    // Cuts off what the file held beyond the copied bytes. When 3 MB are restored over a
    // half-written 10 MB, the last 7 MB would otherwise stay.
    if (::ftruncate(to, out) != 0)
        return FileError("write", toName, errno);
    return std::nullopt;
}

MaybeError Sync(int fd, const std::string& name)
{
    BeforeFileStep("sync");
    // A write can succeed into the cache and fail only when it is flushed, so a failure here
    // counts as a failed write.
    if (::fsync(fd) != 0)
        return FileError("write", name, errno);
    return std::nullopt;
}

bool InGroup(gid_t group)
{
    // Asked separately because getgroups need not list the effective group.
    if (group == ::getegid())
        return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(size_t(count), 0);
    const int got = ::getgroups(count, groups.data());
    // Only the first got entries are filled in by the second call, so the search ends there.
    return got > 0 && std::find(groups.begin(), groups.begin() + got, group) != groups.begin() + got;
}

// A new file renamed over the target keeps what the user has only when
// the target has no other name, its owner and group can be given to the
// new file, and the folder takes new names.
bool RenameKeepsWhatTheUserHas(const struct stat& target, const std::filesystem::path& folder)
{
    // With a second hard link, a rename would give the new content to this name only, and the
    // other name would go on showing the old.
    if (target.st_nlink != 1)
        return false;
    // AT_EACCESS tests with the effective ids, the ones the rename itself is judged by; plain
    // access tests the real ones.
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return false;
    if (::geteuid() == 0)
        return true;
    // Without root rights a file cannot be given to another user, and its group can only be one
    // the user belongs to.
    return target.st_uid == ::geteuid() && InGroup(target.st_gid);
}

// False when an attribute could not be copied.
bool CopyExtendedAttributes(int from, int to)
{
    ssize_t size = ::flistxattr(from, nullptr, 0);
    // A file system without extended attributes has none to lose, so that counts as copied. Other
    // failures return false and send the change to the in-place way, which keeps the attributes
    // where they are.
    if (size < 0)
        return errno == ENOTSUP;
    if (size == 0)
        return true;
    std::string names(size_t(size), '\0');
    size = ::flistxattr(from, names.data(), names.size());
    if (size < 0)
        return false;
    // The list holds names one after the other, each ended by a zero byte. For "user.a" and
    // "user.b" it is 14 bytes long and at goes 0, 7, 14.
    for (size_t at = 0; at < size_t(size);) {
        const char* name = names.c_str() + at;
        at += std::char_traits<char>::length(name) + 1;
        ssize_t valueSize = ::fgetxattr(from, name, nullptr, 0);
        if (valueSize < 0)
            return false;
        std::string value(size_t(valueSize), '\0');
        valueSize = ::fgetxattr(from, name, value.data(), value.size());
        if (valueSize < 0 || ::fsetxattr(to, name, value.data(), size_t(valueSize), 0) != 0)
            return false;
    }
    return true;
}

mode_t NewFileMode()
{
    // The mask can only be read by setting it, so it is put back at once. With a mask of 022 a new
    // file gets 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The target, open and locked against other changes.
struct LockedTarget {
    // The lock belongs to this open file, so it lasts as long as the descriptor or a duplicate of
    // it.
    Descriptor fd;
    struct stat info {};
    // Stays false when there is no file yet: then fd holds nothing, info is empty and no lock is
    // held.
    bool exists = false;
};

Error BeingChanged(const std::filesystem::path& target)
{
    return Error{"Cannot change " + Quoted(target) +
                 ": it is being changed by another program. Try again when that change has finished."};
}

// Success has two outcomes: an open, locked target with exists set, or, unless the file must
// exist, no target at all with exists false.
MaybeError OpenAndLock(const FileChange& change, const std::filesystem::path& target, LockedTarget& locked)
{
    // Set once before the loop, so that opening the file again after it was replaced does not
    // start the wait anew.
    const auto giveUpAt = std::chrono::steady_clock::now() + change.settings.lockWait;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Not blocking, so a fifo is refused instead of waited on. Read too:
        // an in-place rewrite copies the old content first.
        locked.fd.reset(::open(target.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (locked.fd.get() < 0) {
            const int failure = errno;
            if (failure == ENOENT && !change.mustExist)
                return std::nullopt;
            if (failure == ENXIO || failure == EISDIR)
                return Error{"Cannot write " + Quoted(target) + ": it is not a regular file"};
            return FileError(change.mustExist ? "change" : "write", target.string(), failure);
        }
        if (::fstat(locked.fd.get(), &locked.info) != 0)
            return FileError("change", target.string(), errno);
        // A fifo can be opened for reading and writing without an error, so the kind of file has
        // to be checked as well.
        if (!S_ISREG(locked.info.st_mode))
            return Error{"Cannot write " + Quoted(target) + ": it is not a regular file"};
        ::fcntl(locked.fd.get(), F_SETFL, O_RDWR);
        // Asks without blocking and sleeps between tries, because a blocking flock could not be
        // given a time limit. With a wait of zero the first refusal ends it.
        while (::flock(locked.fd.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR)
                return FileError("lock", target.string(), errno);
            if (std::chrono::steady_clock::now() >= giveUpAt)
                return BeingChanged(target);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // The change we waited for may have put a new file in its place.
        struct stat now {};
        // A lock holds a file, not a name. If inode 10 was locked while another change renamed
        // inode 11 over it, the lock guards a file nobody will open by this name, so the loop
        // opens and locks again.
        if (::stat(target.c_str(), &now) == 0 && now.st_dev == locked.info.st_dev &&
            now.st_ino == locked.info.st_ino) {
            ::fstat(locked.fd.get(), &locked.info);
            locked.exists = true;
            return std::nullopt;
        }
    }
    return BeingChanged(target);
}

// The temporary files in the target's folder that changes killed before
// their rename left: ".NAME.vdx-" and six letters.
void RemoveLeftoverTemporaries(const std::filesystem::path& folder, const std::string& fileName)
{
    const std::string prefix = "." + fileName + kTempMark;
    RemoveLeftoverWorkFiles(folder, [&prefix](const std::string& name) {
        // For "a.txt" the prefix is ".a.txt.vdx-", and a match has exactly six more characters,
        // which spares longer names that merely begin the same way.
        return name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0;
    });
}

// One change of one file, used for a single run(). The locks are members, so they last until the
// object goes, after the callbacks have finished. It keeps references to the change and the write
// callback, which must outlive it.
class Commit {
public:
    Commit(const FileChange& change, const WriteNewContent& write)
        : m_change(change), m_write(write), m_target(FollowLinks(change.target)), m_folder(FolderOf(m_target))
    {
    }

    Expected<bool> run(const DecideChange& decide)
    {
        ChangeScope scope;
        if (MaybeError error = OpenAndLock(m_change, m_target, m_locked))
            return *error;
        // Done only under the lock: another change of the same existing file would have to hold
        // it, so temporaries found now have no running owner. Without a target there is no lock,
        // and they might belong to another program creating the file.
        if (m_locked.exists)
            RemoveLeftoverTemporaries(m_folder, m_target.filename().string());
        if (decide && m_locked.exists) {
            LineReader oldContent;
            if (MaybeError error = oldContent.readFromStart(m_locked.fd.get(), m_target))
                return unchanged(*error);
            Expected<bool> go = decide(oldContent);
            // The callback's own error is passed on with the note that the file is unchanged; a
            // plain false ends the change before beforeWrite, with nothing written.
            if (!go)
                return unchanged(go.error());
            if (!*go)
                return false;
        }
        if (m_change.beforeWrite) {
            // A fresh reader, since decide may have read the other one to its end.
            LineReader oldContent;
            if (m_locked.exists)
                if (MaybeError error = oldContent.readFromStart(m_locked.fd.get(), m_target))
                    return unchanged(*error);
            if (MaybeError error = m_change.beforeWrite(m_locked.exists ? &oldContent : nullptr,
                                                        m_locked.exists ? &m_locked.info : nullptr))
                return unchanged(*error);
        }
        // The result is held back instead of returned, so that afterCommit runs before a failure
        // is reported. An error from beforeWrite has returned earlier and does not get here.
        MaybeError failure = write();
        // After a failure too, once the old content is whole again: what
        // beforeWrite wrote for the new content goes with it.
        if (m_change.afterCommit && !m_lostOldContent)
            m_change.afterCommit();
        if (failure)
            return *failure;
        return true;
    }

private:
    MaybeError write()
    {
        // A target that does not exist yet has nothing to lose and always takes the rename.
        if (!m_locked.exists || RenameKeepsWhatTheUserHas(m_locked.info, m_folder)) {
            Expected<bool> replaced = replaceByRename();
            // An error ends the change here, with the target untouched. Only a plain false goes on
            // to the in-place way, which calls m_write a second time, so that callback must be
            // able to produce its content twice.
            if (!replaced)
                return unchanged(replaced.error());
            if (*replaced)
                return std::nullopt;
            // An attribute could not be copied: the file is rewritten in place.
        }
        return rewriteInPlace();
    }

    Error unchanged(const Error& failure) const
    {
        // Names the path as the caller gave it, not the file its links lead to.
        return Error{failure.message + ". " + Quoted(m_change.target) +
                     (m_locked.exists ? " was not changed." : " was not created.")};
    }

    MaybeError interrupted() const
    {
        if (InterruptSignal())
            return Error{InterruptReason()};
        return std::nullopt;
    }

    MaybeError writeContent(LineReader* oldContent, LineWriter& out)
    {
        MaybeError contentError = m_write(oldContent, out);
        // A failed read can look like the end of the old content to the callback, which would then
        // report success for shortened content. The reader's own error is therefore asked for.
        if (!contentError && oldContent && oldContent->error())
            contentError = oldContent->error();
        // Closed after a content error too, but then that first error is the one reported.
        MaybeError closeError = out.close(true);
        return contentError ? contentError : closeError;
    }

    // False when the new file could not take the target's attributes.
    Expected<bool> replaceByRename()
    {
        // The temporary has to be in the target's own folder, because a rename cannot cross file
        // systems.
        Expected<WorkFile> created =
            WorkFile::Create(m_folder, "." + m_target.filename().string() + kTempMark);
        if (!created)
            return created.error();
        WorkFile temporary = std::move(*created);

        LineReader oldContent;
        if (m_change.readsOldContent && m_locked.exists) {
            if (MaybeError error = oldContent.readFromStart(m_locked.fd.get(), m_target))
                return *error;
        }
        LineWriter out;
        // The writer gets a duplicate, so closing it leaves the temporary's descriptor open for
        // the owner, mode and attributes set below.
        if (MaybeError error = out.attach(temporary.duplicate(), m_target))
            return *error;
        if (MaybeError error = writeContent(oldContent.isOpen() ? &oldContent : nullptr, out))
            return *error;

        const int fd = temporary.descriptor();
        if (m_locked.exists) {
            const struct stat& old = m_locked.info;
            // Root has to hand the file back to its old owner. Others already own it, as checked
            // before, and change only the group (an owner of -1 means no change).
            if (::geteuid() == 0 || old.st_gid != ::getegid()) {
                if (::fchown(fd, ::geteuid() == 0 ? old.st_uid : uid_t(-1), old.st_gid) != 0)
                    return false;
            }
            // Comes after fchown, which may clear the set-user-ID and set-group-ID bits.
            if (::fchmod(fd, old.st_mode & 07777) != 0)
                return FileError("write", m_target.string(), errno);
            if (!CopyExtendedAttributes(m_locked.fd.get(), fd))
                return false;
        } else if (::fchmod(fd, NewFileMode()) != 0) {
            return FileError("create", m_target.string(), errno);
        }
        // The last chance to stop: after the rename the new content is in place.
        if (MaybeError error = interrupted())
            return *error;
        BeforeFileStep("rename");
        // The rename swaps the name in one step, so whoever opens the target gets the whole old
        // file or the whole new one.
        if (std::rename(temporary.path().c_str(), m_target.c_str()) != 0)
            return FileError("write", m_target.string(), errno);
        // The new file is locked as the temporary one was, until the change
        // has ended: a next change waits for what follows the rename too.
        m_renamedLock.reset(temporary.duplicate());
        temporary.release();
        // Flushes the folder entry, without which a crash could bring the old name back. Its
        // failure is not reported, as the target has been replaced already.
        SyncFolder(m_folder);
        return true;
    }

    // The old content goes into a complete, flushed backup copy with a record
    // of its file; then the file is emptied and written.
    MaybeError rewriteInPlace()
    {
        const std::string name = m_target.string();
        std::filesystem::path workFolder = m_change.settings.workFolder;
        if (workFolder.empty()) {
            Expected<std::filesystem::path> folder = PrivateWorkFolder();
            if (!folder)
                return unchanged(folder.error());
            workFolder = *folder;
        }
        Backup backup;
        if (MaybeError error = makeBackup(workFolder, backup))
            return unchanged(*error);
        if (MaybeError error = interrupted())
            return unchanged(*error);

        // From here on the change runs to its end: the file is no longer
        // whole until it is.
        const int fd = m_locked.fd.get();
        // From here failures are collected instead of returned, because each one has to pass
        // through restore().
        MaybeError failure;
        BeforeFileStep("truncate");
        // The position is set back too, since cutting a file does not move it. The duplicate given
        // to the writer shares it, and writing from a later position would leave zero bytes in
        // front.
        if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) < 0)
            failure = FileError("write", name, errno);
        if (!failure) {
            LineReader oldContent;
            // The target is empty by now, so the old content is read from the copy.
            if (m_change.readsOldContent)
                failure = oldContent.readFromStart(backup.copy.descriptor(), backup.copy.path());
            LineWriter out;
            out.setInterruptible(false);
            if (!failure)
                failure = out.attach(::fcntl(fd, F_DUPFD_CLOEXEC, 0), m_target);
            if (!failure)
                failure = writeContent(oldContent.isOpen() ? &oldContent : nullptr, out);
        }
        if (!failure)
            return std::nullopt;  // the copy and its record go with backup
        return restore(backup, *failure);
    }

    // The copy goes before its record: a record without its copy is
    // cleared away, a copy without its record could not name its file.
    struct Backup {
        // Members are destroyed in reverse order, so the record must stay declared before the
        // copy.
        WorkFile record;
        WorkFile copy;
    };

    MaybeError makeBackup(const std::filesystem::path& workFolder, Backup& backup)
    {
        const std::string timeText =
            FormatSingle(SecondsSinceMidnight(), NumberLocale::System().decimalSeparator);
        // The ".part" ending marks the copy as unfinished until it is renamed, so one left by a
        // killed change is cleared away and not offered as a backup.
        Expected<WorkFile> copy = WorkFile::Create(workFolder, timeText + ".", ".part");
        if (!copy)
            return copy.error();
        backup.copy = std::move(*copy);
        const int fd = backup.copy.descriptor();
        if (MaybeError error =
                CopyDescriptor(m_locked.fd.get(), m_target.string(), fd, backup.copy.path().string(), true))
            return error;
        // No more open to others than the file it copies.
        if (::fchmod(fd, m_locked.info.st_mode & 0600) != 0)
            return FileError("write", backup.copy.path().string(), errno);
        // Flushed before it gets its final name, so a name without ".part" stands for a copy that
        // is whole on disk.
        if (MaybeError error = Sync(fd, backup.copy.path().string()))
            return error;

        Expected<WorkFile> record = WorkFile::Create(workFolder, "record.", ".part");
        if (!record)
            return record.error();
        backup.record = std::move(*record);
        // Made absolute, because whoever reads the record later may have another working folder.
        const std::string original = std::filesystem::absolute(m_target).string() + "\n";
        if (::write(backup.record.descriptor(), original.data(), original.size()) != ssize_t(original.size()))
            return FileError("write", backup.record.path().string(), errno);
        if (MaybeError error = Sync(backup.record.descriptor(), backup.record.path().string()))
            return error;

        // The record first, then the copy under its final name: a complete
        // copy is never without its record.
        for (int attempt = 1;; ++attempt) {
            // The first try uses the bare time, later ones add a number: "45296.5", then
            // "45296.5_2". IsBackupName() has to accept each form made here.
            std::string finalName = timeText;
            if (attempt > 1)
                finalName += "_" + std::to_string(attempt);
            const std::filesystem::path finalCopy = workFolder / finalName;
            if (::access(finalCopy.c_str(), F_OK) == 0)
                continue;
            if (MaybeError error = backup.record.renameTo(workFolder / (finalName + kRecordSuffix))) {
                if (attempt < 1000)
                    continue;
                return error;
            }
            // Without its copy the record would point to nothing, so it is taken away again.
            if (MaybeError error = backup.copy.renameTo(finalCopy)) {
                backup.record.remove();
                return error;
            }
            break;
        }
        // Both names are flushed before the caller empties the target, the moment from which the
        // copy may be needed.
        SyncFolder(workFolder);
        return std::nullopt;
    }

    // Always returns an error, since the change did fail; the message tells whether the old
    // content is back in place or where its copy is.
    Error restore(Backup& backup, const Error& failure)
    {
        const int fd = m_locked.fd.get();
        // Not interruptible: stopping here would leave the target half old and half new.
        MaybeError restoreError = CopyDescriptor(backup.copy.descriptor(), backup.copy.path().string(), fd,
                                                 m_target.string(), false);
        if (!restoreError)
            restoreError = Sync(fd, m_target.string());
        if (restoreError) {
            // The copy is the only whole old content now: it stays.
            m_lostOldContent = true;
            const std::filesystem::path kept = backup.copy.path();
            // Both are released, so that the end of backup leaves the copy and the record naming
            // its file in the work folder.
            backup.copy.release();
            backup.record.release();
            return Error{failure.message + ". " + Quoted(m_change.target) + " could not be restored (" +
                         restoreError->message + "); its old content is kept in " + Quoted(kept) + "."};
        }
        return Error{failure.message + ". " + Quoted(m_change.target) +
                     " was restored unchanged from its backup copy."};
    }

    const FileChange& m_change;
    const WriteNewContent& m_write;
    // Must stay declared before m_folder, which is worked out from it in the constructor.
    const std::filesystem::path m_target;
    const std::filesystem::path m_folder;
    LockedTarget m_locked;
    Descriptor m_renamedLock;
    bool m_lostOldContent = false;  // the file is neither old nor new: its copy holds the old
};

}  // namespace

Expected<bool> CommitFileChange(const FileChange& change, const WriteNewContent& write,
                                const DecideChange& decide)
{
    Commit commit(change, write);
    return commit.run(decide);
}

MaybeError ReplaceFile(const std::filesystem::path& target, const WriteFileContent& write,
                       const std::function<void(FileChange&)>& prepare)
{
    FileChange change;
    change.target = target;
    if (prepare)
        prepare(change);
    // The old content is ignored. As no decide callback is given, the result is true or an error,
    // and only the error is passed on.
    Expected<bool> done =
        CommitFileChange(change, [&write](LineReader*, LineWriter& out) { return write(out); });
    return done ? MaybeError() : MaybeError(done.error());
}

bool IsBackupName(std::string_view name)
{
    // Digits before the separator may be missing if some follow it: ".5" is accepted, while "5."
    // and an empty name are not.
    bool whole = SkipDigits(name);
    // The point and the comma are accepted beside the current separator, because the copy may have
    // been named under another locale.
    if (!name.empty() &&
        (name.front() == '.' || name.front() == ',' ||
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
    // Anything left over refuses the name: "45296.5_2" is used up, "45296.5.catalogue" stops at
    // ".catalogue".
    return name.empty();
}

std::vector<LeftoverBackup> FindLeftoverBackups(const std::filesystem::path& workFolder)
{
    RemoveLeftoverWorkFiles(workFolder, IsUnfinishedWorkFile);
    std::vector<LeftoverBackup> found;
    std::vector<std::filesystem::path> records;
    std::error_code error;
    // An error ends the listing without being reported: a missing work folder gives an empty
    // result, and copies found before the error are still returned.
    for (std::filesystem::directory_iterator it(workFolder, error), end; !error && it != end;
         it.increment(error)) {
        const std::filesystem::path& file = it->path();
        const std::string name = file.filename().string();
        std::error_code statError;
        if (EndsWith(name, kRecordSuffix)) {
            // Set aside until the listing is done, when it can be checked whether the copy is
            // still there.
            records.push_back(file);
            continue;
        }
        // A copy held by a run belongs to a change still going on and is not a leftover.
        if (!IsBackupName(name) || !it->is_regular_file(statError) || statError || HeldByARun(file))
            continue;
        // original stays empty when the record cannot be read: the copy is still listed, only
        // without the name of its file.
        LeftoverBackup leftover{file, {}};
        if (Expected<std::string> original = ReadWholeFile(workFolder / (name + kRecordSuffix))) {
            std::string text = *original;
            if (!text.empty() && text.back() == '\n')
                text.pop_back();
            leftover.original = text;
        }
        found.push_back(std::move(leftover));
    }
    // A record whose copy is gone belonged to a change that finished.
    for (const std::filesystem::path& record : records) {
        const std::string name = record.filename().string();
        std::error_code ignored;
        if (!std::filesystem::exists(workFolder / name.substr(0, name.size() - kRecordSuffix.size()),
                                     ignored))
            RemoveLeftoverWorkFile(record);
    }
    // Folders are listed in no fixed order. The copies are sorted as text, not by number, so
    // "10.5" comes before "9.5".
    std::sort(found.begin(), found.end(),
              [](const LeftoverBackup& a, const LeftoverBackup& b) { return a.copy < b.copy; });
    return found;
}

void SyncFolder(const std::filesystem::path& folder)
{
    // New and renamed entries belong to the folder, so flushing the file alone does not secure its
    // name. Failures are ignored, and callers cannot learn of them.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    BeforeFileStep("sync");
    ::fsync(fd);
    ::close(fd);
}

}  // namespace vdx
