// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "io/WorkFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vdx {

namespace {

// Makes, locks, renames and deletes scratch files in a folder private to the user.
// PrivateWorkFolder supplies the folder and WorkFile::Create a locked file in it, which its
// WorkFile deletes unless release() is called first. The lock is also the sign of life between
// processes: the leftover functions delete a file only when HeldByARun finds no lock on it.
std::string RandomLetters(size_t count)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::random_device device;
    // Both bounds are inclusive. The array has 63 bytes with its closing zero, so the last usable
    // index is 61.
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    std::string letters;
    for (size_t i = 0; i < count; ++i)
        letters += kLetters[pick(device)];
    return letters;
}

std::filesystem::path StateHome()
{
    // A relative XDG_STATE_HOME is passed over in favour of HOME. An empty path means that neither
    // could be used.
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg == '/')
        return xdg;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "state";
    return {};
}

}  // namespace

Expected<std::filesystem::path> PrivateWorkFolder()
{
    const std::filesystem::path home = StateHome();
    if (home.empty())
        return Error{"Cannot find a folder for work files: neither XDG_STATE_HOME nor HOME is set"};
    const std::filesystem::path folder = home / "vellumdex";
    std::error_code ignored;
    // A failure here is not reported at once; the mkdir below then fails and gives the reason.
    std::filesystem::create_directories(home, ignored);
    // An existing entry is accepted for now; the checks below decide whether it can be used.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return FileError("create the folder", folder.string(), errno);
    // Checked through a descriptor of the folder itself, so a link swapped
    // in afterwards changes nothing that was checked.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int failure = errno;
        if (failure == ELOOP || failure == ENOTDIR)
            return Error{"Cannot use the work folder \"" + folder.string() +
                         "\": it is not a folder of its own"};
        return FileError("use the work folder", folder.string(), failure);
    }
    // Ownership comes before the mode, so only the user's own folder is changed. Any right for
    // group or others counts, not just writing: 0755 & 077 is 055, so the mode is set to 0700.
    struct stat info {};
    MaybeError error;
    if (::fstat(fd, &info) != 0)
        error = FileError("use the work folder", folder.string(), errno);
    else if (info.st_uid != ::geteuid())
        error = Error{"Cannot use the work folder \"" + folder.string() + "\": it belongs to another user"};
    else if ((info.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0)
        error = FileError("close the work folder to other users:", folder.string(), errno);
    ::close(fd);
    if (error)
        return *error;
    return folder;
}

WorkFile::WorkFile(WorkFile&& other) noexcept : m_fd(other.m_fd), m_path(std::move(other.m_path))
{
    // The source must end up empty, or its destructor would close the descriptor and delete the
    // file that now belongs here.
    other.m_fd = -1;
    other.m_path.clear();
}

WorkFile& WorkFile::operator=(WorkFile&& other) noexcept
{
    // Without this test, assigning an object to itself would delete its own file. Otherwise the
    // file held so far is deleted before the new one is taken over.
    if (this != &other) {
        remove();
        m_fd = other.m_fd;
        m_path = std::move(other.m_path);
        other.m_fd = -1;
        other.m_path.clear();
    }
    return *this;
}

WorkFile::~WorkFile()
{
    remove();
}

Expected<WorkFile> WorkFile::Create(const std::filesystem::path& folder, const std::string& prefix,
                                    const std::string& suffix)
{
    for (int attempt = 0;; ++attempt) {
        std::string name = prefix;
        name += RandomLetters(6);
        name += suffix;
        const std::filesystem::path candidate = folder / name;
        // O_EXCL makes the call fail with EEXIST when the name is taken, so testing for the name
        // and creating it are one step.
        const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::flock(fd, LOCK_EX | LOCK_NB);  // a new file: nobody else can hold it
            WorkFile file;
            file.m_fd = fd;
            file.m_path = candidate;
            // WorkFile cannot be copied, so it is moved out and the emptied local deletes nothing.
            return file;
        }
        // Only a taken name is worth another try with new letters. After 102 names the error is
        // returned.
        if (errno != EEXIST || attempt > 100)
            return FileError("create", candidate.string(), errno);
    }
}

int WorkFile::duplicate() const
{
    // The duplicate shares the lock too, so the file stays held until both descriptors are closed.
    // On failure this gives -1, which LineWriter::attach reports as EBADF.
    return ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
}

MaybeError WorkFile::renameTo(const std::filesystem::path& newPath)
{
    if (::renameat2(AT_FDCWD, m_path.c_str(), AT_FDCWD, newPath.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS)
            return FileError("rename", m_path.string(), errno);
        // A file system without the no-replace rename: a second name, then
        // the first one goes.
        if (::link(m_path.c_str(), newPath.c_str()) != 0)
            return FileError("rename", m_path.string(), errno);
        ::unlink(m_path.c_str());
    }
    // Changed only after success, so that remove() deletes the file under the name it really has.
    m_path = newPath;
    return std::nullopt;
}

void WorkFile::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    // An empty path is what keeps the destructor from deleting the file.
    m_path.clear();
}

void WorkFile::remove()
{
    // The name goes before release() drops the lock, so no other run finds the file unheld under
    // this name.
    if (!m_path.empty())
        ::unlink(m_path.c_str());
    release();
}

bool HeldByARun(const std::filesystem::path& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return true;
    // A shared lock fails against a WorkFile's exclusive one, yet lets two runs check at once
    // without taking each other for the holder.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

void RemoveLeftoverWorkFile(const std::filesystem::path& file)
{
    struct stat info {};
    // lstat looks at the entry itself, so a symbolic link is left alone even when it points to a
    // regular file.
    if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
        return;
    if (!HeldByARun(file))
        ::unlink(file.c_str());
}

void RemoveLeftoverWorkFiles(const std::filesystem::path& folder,
                             const std::function<bool(const std::string& fileName)>& isLeftover)
{
    std::error_code error;
    // A folder that cannot be opened sets error and the loop never starts; an error part way ends
    // it quietly.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (isLeftover(it->path().filename().string()))
            RemoveLeftoverWorkFile(it->path());
    }
}

}  // namespace vdx
