#include "catalogue/FileCopy.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace vdx {

namespace {

constexpr size_t kBlockSize = size_t(1) << 20;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    // Closes now, so that a failing close is seen; returns its errno or 0.
    int close()
    {
        int result = ::close(m_fd) == 0 ? 0 : errno;
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

// Writes all of data; returns 0 or the errno of the failure.
int WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        ssize_t put = ::write(fd, data, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            return errno;
        if (put == 0)
            return ENOSPC;
        data += put;
        size -= size_t(put);
    }
    return 0;
}

MaybeError Finish(FileDescriptor& out, const std::string& target, bool durable)
{
    const off_t end = ::lseek(out.get(), 0, SEEK_CUR);
    struct stat info {};
    if (end < 0 || ::fstat(out.get(), &info) != 0 || (info.st_size > end && ::ftruncate(out.get(), end) != 0))
        return FileError("write", target, errno);
    if (durable && ::fsync(out.get()) != 0)
        return FileError("write", target, errno);
    if (int failure = out.close())
        return FileError("write", target, failure);
    return std::nullopt;
}

} // namespace

MaybeError CopyWholeFile(const std::filesystem::path& from, const std::filesystem::path& to,
                         bool durable)
{
    const std::string source = from.string();
    const std::string target = to.string();
    FileDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        return FileError("open", source, errno);
    // Written over and cut to size at the end rather than emptied on
    // opening, which on ext4 would push the data to the disk at close.
    FileDescriptor out(::open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
    if (out.get() < 0)
        return FileError("create", target, errno);

    // In the kernel when it can: no copy through this process.
    for (;;) {
        ssize_t copied = ::copy_file_range(in.get(), nullptr, out.get(), nullptr, kBlockSize * 64, 0);
        if (copied > 0)
            continue;
        if (copied < 0 && errno == EINTR)
            continue;
        if (copied == 0)
            return Finish(out, target, durable);
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
            return FileError("write", target, errno);
        break;  // not between these files: read and write below, from where it stopped
    }
    // A small file is copied through a buffer of its own size.
    size_t blockSize = kBlockSize;
    struct stat info {};
    if (::fstat(in.get(), &info) == 0 && S_ISREG(info.st_mode) && uint64_t(info.st_size) < kBlockSize)
        blockSize = std::max<size_t>(size_t(info.st_size) + 1, 4096);
    std::unique_ptr<char[]> block(new char[blockSize]);
    for (;;) {
        ssize_t got = ::read(in.get(), block.get(), blockSize);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return FileError("read", source, errno);
        if (got == 0)
            break;
        if (int failure = WriteAll(out.get(), block.get(), size_t(got)))
            return FileError("write", target, failure);
    }
    return Finish(out, target, durable);
}

} // namespace vdx
