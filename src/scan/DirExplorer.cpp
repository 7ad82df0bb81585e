// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "scan/DirExplorer.h"

#include "scan/RecordedName.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vdx {

namespace {

// Lets a folder with very many files report, and be cancelled, before its end: record() reports
// after files 256, 512, 768 and so on.
constexpr uint64_t kProgressEvery = 256;

// An offset rather than a pointer, because the names block may move in memory while list() still
// appends to it.
struct Item {
    uint32_t offset;
    uint32_t length;
    bool folder;
};

// One folder's listing, names in one block (each followed by a NUL for the
// *at calls). One per depth, reused, so a walk allocates only while its
// buffers grow.
struct Listing {
    std::string names;
    std::vector<Item> items;

    std::string_view name(const Item& item) const { return {names.data() + item.offset, item.length}; }
    const char* cName(const Item& item) const { return names.data() + item.offset; }
};

// Makes one walk: run() opens the root, walk() lists and sorts a folder, enter() goes down into
// each subfolder through walk() again, and record() writes a line for each selected file. The
// paths in m_line, m_folder and m_original are shared by all depths, so whoever appends a part
// must cut it off again before returning. The counts are never reset, so an object serves for one
// run().
class Walker {
public:
    Walker(LineWriter& scratch, const ExploreOptions& options) : m_scratch(scratch), m_options(options) {}

    Expected<ScanCounts> run(const std::filesystem::path& root)
    {
        // Without O_NOFOLLOW, unlike in enter(), so the root itself may be given as a symbolic
        // link.
        int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat info {};
        if (fd < 0 || ::fstat(fd, &info) != 0) {
            // Built before the close, which may change errno.
            Error error = FileError("list", root.string(), errno);
            if (fd >= 0)
                ::close(fd);
            return error;
        }
        m_device = info.st_dev;
        // The prefix always ends in a backslash. A folder docs makes it ":\docs\", and a file
        // a.txt of 12 bytes there gives the line ":\docs\a.txt/12".
        m_line = ":\\";
        m_folder = root.string();
        bool listed = walk(fd, 0);
        int listError = errno;
        ::close(fd);
        if (!listed)
            return FileError("list", root.string(), listError);
        return m_counts;
    }

private:
    Listing& listingAt(size_t depth)
    {
        while (m_listings.size() <= depth)
            m_listings.emplace_back();
        return m_listings[depth];
    }

    // Reads the whole listing in one pass, typed by what the listing says;
    // only entries of unknown type cost a stat here. False with errno set
    // when the folder cannot be read.
    bool list(int fd, Listing& listing)
    {
        listing.names.clear();
        listing.items.clear();
        // One buffer serves all depths, since list() has finished with it before walk() goes down
        // into a subfolder.
        m_buffer.resize(64 * 1024);
        for (;;) {
            ssize_t got = ::getdents64(fd, m_buffer.data(), m_buffer.size());
            if (got < 0)
                return false;
            if (got == 0)
                return true;
            for (ssize_t at = 0; at < got;) {
                const auto* entry = reinterpret_cast<const struct dirent64*>(m_buffer.data() + at);
                // Entries differ in length, so the step comes from the entry itself. It is taken
                // before the tests below, whose continue would otherwise meet the same entry
                // forever.
                at += entry->d_reclen;
                std::string_view name = entry->d_name;
                if (name == "." || name == "..")
                    continue;
                unsigned char type = entry->d_type;
                if (type == DT_UNKNOWN) {
                    struct stat info {};
                    // The link itself is examined, not its target, so a link is dropped below
                    // whatever it points to.
                    if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
                        skipChild(name, false);
                        continue;
                    }
                    type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_UNKNOWN;
                }
                if (type != DT_DIR && type != DT_REG)
                    continue;  // links, fifos, sockets, devices
                // The offset is taken before the name is appended: "a" and then "bc" get offsets 0
                // and 2, with the NUL of "a" between them.
                listing.items.push_back(
                    {uint32_t(listing.names.size()), uint32_t(name.size()), type == DT_DIR});
                listing.names.append(name);
                listing.names.push_back('\0');
            }
        }
    }

    // False only when this folder itself cannot be listed, with errno still as list() left it.
    // Trouble further down is counted by enter() and does not end the walk here.
    bool walk(int fd, size_t depth)
    {
        Listing& listing = listingAt(depth);
        if (!list(fd, listing))
            return false;
        ++m_counts.folders;
        // The system gives entries in no set order. Bytes compare as unsigned, so "B" comes before
        // "a".
        std::sort(listing.items.begin(), listing.items.end(), [&listing](const Item& a, const Item& b) {
            return listing.name(a) < listing.name(b);  // byte order
        });
        reportProgress();
        // goingOn() is asked for each item, so after a cancel every level passes over its
        // remaining items and returns normally, closing its folder on the way up.
        for (const Item& item : listing.items)
            if (item.folder && goingOn())
                enter(fd, listing.name(item), listing.cName(item), depth);
        for (const Item& item : listing.items)
            if (!item.folder && goingOn())
                record(fd, listing.name(item), listing.cName(item));
        return true;
    }

    // A failed writer ends the walk as a cancel does but is not marked in the counts; the caller
    // has to ask the writer.
    bool goingOn() const { return !m_counts.cancelled && !m_scratch.failed(); }

    // A cancel can only have come in while the progress call let the
    // window run, so it is asked for only then.
    void reportProgress()
    {
        // Without a progress callback, cancelled is never asked either.
        if (!m_options.progress)
            return;
        m_options.progress(m_counts, m_folder);
        if (m_options.cancelled && m_options.cancelled())
            m_counts.cancelled = true;
    }

    void enter(int parentFd, std::string_view name, const char* cName, size_t depth)
    {
        // O_NOFOLLOW and O_DIRECTORY make the open fail if the entry has become a link or a file
        // since the listing; it then counts as a skipped folder.
        int fd = ::openat(parentFd, cName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            skipChild(name, true);
            return;
        }
        struct stat info {};
        if (::fstat(fd, &info) != 0) {
            skipChild(name, true);
        } else if (info.st_dev == m_device) {  // another mount is a drive of its own
            // The old lengths are all it takes to undo the appends below: ":\" has length 2, grows
            // to ":\docs\" and is cut back to 2.
            const size_t lineLength = m_line.size();
            const size_t folderLength = m_folder.size();
            const size_t originalLength = m_original.size();
            const size_t lostFolders = m_lostFolders;
            // While this count is above zero, every file below is reported to lostName, even if
            // its own name lost nothing.
            if (AppendRecordedName(name, m_line))
                ++m_lostFolders;
            if (m_options.lostName)
                m_original.append(name).push_back('/');
            m_line.push_back('\\');
            // A root of "/" already ends in a slash, and a second one would give "//usr".
            if (m_folder.empty() || m_folder.back() != '/')
                m_folder.push_back('/');
            m_folder.append(name);
            // m_folder already names the subfolder, so skip() is called directly; skipChild()
            // would add the name again. This must come before the paths are cut back.
            if (!walk(fd, depth + 1))
                skip(m_folder, errno, true);
            m_line.resize(lineLength);
            m_folder.resize(folderLength);
            m_original.resize(originalLength);
            m_lostFolders = lostFolders;
        }
        ::close(fd);
    }

    void record(int fd, std::string_view name, const char* cName)
    {
        const size_t prefixLength = m_line.size();
        // The append must stand first: with the operands swapped, a lost folder name would
        // short-circuit it and leave the file name out of the line.
        const bool lost = AppendRecordedName(name, m_line) || m_lostFolders > 0;
        // The pattern sees the name as recorded, without its folders, and is tried first to spare
        // a stat for files it does not select.
        if (m_options.pattern.matches(std::string_view(m_line).substr(prefixLength))) {
            struct stat info {};
            if (::fstatat(fd, cName, &info, AT_SYMLINK_NOFOLLOW) != 0) {
                skipChild(name, false);
            } else if (S_ISREG(info.st_mode) && info.st_dev == m_device && !leftOut(info)) {
                if (lost && m_options.lostName) {
                    const size_t originalLength = m_original.size();
                    m_original.append(name);
                    // Called before the size is added and before recorded goes up, so the path has
                    // no size and the first entry is number 0.
                    m_options.lostName(m_counts.recorded, m_line, m_original);
                    m_original.resize(originalLength);
                    ++m_counts.originalNames;
                }
                // Room enough for any 64-bit number, which takes at most 20 characters; to_chars
                // adds no NUL, so the end pointer marks the length.
                char digits[24];
                auto end = std::to_chars(digits, digits + sizeof digits, int64_t(info.st_size)).ptr;
                m_line.push_back('/');
                m_line.append(digits, end);
                m_scratch.writeLine(m_line);
                // Added once for each line written, so the time at index n belongs to line n.
                if (m_options.times)
                    m_options.times->push_back(int64_t(info.st_mtim.tv_sec) * 1000000000 +
                                               info.st_mtim.tv_nsec);
                m_counts.bytes += uint64_t(info.st_size);
                if (++m_counts.recorded % kProgressEvery == 0)
                    reportProgress();
            }
        }
        // Also reached by files that were not selected or were skipped, so the next name starts
        // from the bare folder prefix.
        m_line.resize(prefixLength);
    }

    std::string childPath(std::string_view name) const
    {
        std::string path = m_folder;
        if (path.empty() || path.back() != '/')
            path.push_back('/');
        path.append(name);
        return path;
    }

    // Takes errno first: building the path may change it.
    void skipChild(std::string_view name, bool folder)
    {
        const int errorNumber = errno;
        skip(childPath(name), errorNumber, folder);
    }

    void skip(std::string_view path, int errorNumber, bool folder)
    {
        ++m_counts.skipped;
        if (folder)
            ++m_counts.skippedFolders;
        if (m_options.skipped)
            m_options.skipped(path, errorNumber);
    }

    bool leftOut(const struct stat& info) const
    {
        // Both numbers are compared because an inode number is unique only within its device.
        return m_options.leaveOut && m_options.leaveOut->device == info.st_dev &&
            m_options.leaveOut->inode == info.st_ino;
    }

    LineWriter& m_scratch;
    const ExploreOptions& m_options;
    dev_t m_device = 0;
    std::deque<Listing> m_listings;  // a deque keeps references stable while it grows
    std::vector<char> m_buffer;
    std::string m_line;  // the current folder's recorded prefix, then a file's name and size
    std::string m_folder;  // the current folder's path, for progress
    std::string m_original;  // the current folder's path below the root, with lostName
    size_t m_lostFolders = 0;  // folders of the current path that lost characters
    ScanCounts m_counts;
};

}  // namespace

Expected<ScanCounts> DirExplorer(const std::filesystem::path& root, LineWriter& scratch,
                                 const ExploreOptions& options)
{
    return Walker(scratch, options).run(root);
}

bool CanListFolder(const std::filesystem::path& folder)
{
    // The same flags as run() uses for its root, so something that is not a folder gives false
    // here too.
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

}  // namespace vdx
