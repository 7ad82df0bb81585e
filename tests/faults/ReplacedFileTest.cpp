// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Every command that replaces a file the user owns leaves the user what they
// had: the file's mode, owner and group, extended attributes, its other
// names, the links that lead to it. A file the user may not write and a name
// that is no regular file are refused with a message. No temporary file
// stays beside the file and no backup copy in the work folder.

#include "catalogue/CatalogueFormat.h"
#include "catalogue/CatalogueTestFiles.h"
#include "catalogue/MirrorRemoval.h"
#include "convert/LegacyConverter.h"
#include "io/LineReader.h"
#include "reports/HtmlListExport.h"
#include "scan/MirrorInsertion.h"
#include "support/SmallDisk.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <iostream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace vdx {
namespace {

using testing::NamesIn;
using testing::ScopedStateHome;

constexpr uid_t kOtherUser = 65534;
constexpr gid_t kOtherGroup = 65534;

// The file every case starts from: a catalogue with one mirror.
const std::string kOldCatalogue = "/vdx11/\r\n<A>\r\n:\\a.txt/1\r\n</end of file/>\r\n";
const std::string kInserted = "/vdx11/\r\n<New>\r\n:\\n.txt/2\r\n<A>\r\n:\\a.txt/1\r\n</end of file/>\r\n";

// A command that replaces target. work is the folder of its scratch file
// and backup copy: given to insertion and removal, found through
// XDG_STATE_HOME by the others (the fixture points both at one folder).
struct Operation {
    const char* id;  // names the case's folder
    const char* what;
    std::string expected;  // the target's content afterwards
    std::function<MaybeError(const std::filesystem::path& target, const std::filesystem::path& work)> run;
};

MaybeError ErrorOf(const Expected<ScanResult>& result)
{
    if (result)
        return std::nullopt;
    return result.error();
}

std::vector<Operation> OperationsWith(const std::filesystem::path& inputs)
{
    return {
        {"new", "New", "/vdx11/\r\n</end of file/>\r\n",
         [](const std::filesystem::path& target, const std::filesystem::path&) {
             return CreateEmptyCatalogue(target);
         }},
        {"convert", "conversion", "/vdx11/\r\n<Legacy>\r\n:\\a.txt/0\r\n</end of file/>\r\n",
         [inputs](const std::filesystem::path& target, const std::filesystem::path&) {
             return ConvertLegacyCatalogue(inputs / "old.bup", target, LegacyGeneration::Second);
         }},
        {"export", "list export", "<html>\r\n\r\n<b>File:</b>\r\n\r\n\r\nsong.mp3\r\n\r\n</html>\r\n",
         [inputs](const std::filesystem::path& target, const std::filesystem::path&) {
             HtmlListRequest request;
             request.catalogue = inputs / "list.bup";
             request.filters = {":\\*"};
             request.templates = HtmlListTemplates::FromText("<html>[LISTINPUT]</html>", "{|}file{|}");
             request.target = target;
             return ExportHtmlList(request, {});
         }},
        {"insert", "insertion", kInserted,
         [inputs](const std::filesystem::path& target, const std::filesystem::path& work) -> MaybeError {
             LineReader scratch;
             if (MaybeError error = scratch.open(inputs / "scratch"))
                 return error;
             ChangeSettings settings;
             settings.workFolder = work;
             return InsertMirror(target, scratch, "New", settings);
         }},
        {"scan", "scan", kInserted,
         [inputs](const std::filesystem::path& target, const std::filesystem::path& work) {
             return ErrorOf(ScanIntoCatalogue({target, inputs / "drive", "New", FilePattern(), work, {}}));
         }},
        {"remove", "removal", "/vdx11/\r\n</end of file/>\r\n",
         [](const std::filesystem::path& target, const std::filesystem::path& work) {
             ChangeSettings settings;
             settings.workFolder = work;
             return RemoveMirror(target, "A", settings);
         }},
    };
}

struct stat StatOf(const std::filesystem::path& file)
{
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0) << file << ": " << std::strerror(errno);
    return info;
}

// The temporary files a change makes beside its target: ".NAME.vdx-XXXXXX".
std::vector<std::string> TemporariesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind('.', 0) == 0 && name.find(".vdx-") != std::string::npos)
            found.push_back(name);
    }
    return found;
}

// How a command ended in a child process.
struct ChildRun {
    bool becameUser = true;  // false: the child could not give up root
    std::string message;  // the command's Error, empty when it succeeded
    std::string failure;  // the child itself went wrong (hung, died); empty when it ended normally
};

// Runs command in a child process, as user and group 65534 when asOtherUser.
// An alarm ends a child that waits forever, so a command that blocks fails
// the test instead of hanging it.
ChildRun RunInChild(const std::function<MaybeError()>& command, bool asOtherUser)
{
    ChildRun run;
    int ends[2];
    if (::pipe(ends) != 0) {
        run.failure = std::string("no pipe: ") + std::strerror(errno);
        return run;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        run.failure = std::string("no child: ") + std::strerror(errno);
        ::close(ends[0]);
        ::close(ends[1]);
        return run;
    }
    if (child == 0) {
        ::close(ends[0]);
        ::alarm(30);
        std::string report;
        if (asOtherUser &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kOtherGroup) != 0 || ::setuid(kOtherUser) != 0)) {
            report = "S";
        } else {
            MaybeError error = command();
            report = error ? "E" + error->message : "O";
        }
        for (size_t done = 0; done < report.size();) {
            const ssize_t put = ::write(ends[1], report.data() + done, report.size() - done);
            if (put <= 0)
                ::_exit(1);
            done += size_t(put);
        }
        ::_exit(0);
    }
    ::close(ends[1]);
    std::string report;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(ends[0], buffer, sizeof buffer)) > 0)
        report.append(buffer, size_t(got));
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) {
        run.failure = WTERMSIG(status) == SIGALRM
            ? "the command did not end: it waited for something"
            : "the child died of signal " + std::to_string(WTERMSIG(status));
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || report.empty()) {
        run.failure = "the child ended without a report";
    } else if (report[0] == 'S') {
        run.becameUser = false;
    } else if (report[0] == 'E') {
        run.message = report.substr(1);
        if (run.message.empty())
            run.failure = "the command failed with an empty message";
    }
    return run;
}

class ReplacedFileTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        m_work = m_dir / "state" / "vellumdex";
        m_inputs = m_dir / "inputs";
        m_operations = OperationsWith(m_inputs);
        // Open to the other user that some cases run as.
        std::filesystem::permissions(m_dir, std::filesystem::perms(0755));
        m_stateHome.emplace(m_dir / "state");
        std::filesystem::permissions(m_dir / "state", std::filesystem::perms(0755));
        ASSERT_EQ(::mkdir(m_work.c_str(), 0700), 0) << std::strerror(errno);

        std::filesystem::create_directories(m_inputs / "drive");
        WriteFile(m_inputs / "old.bup", "/qt2/\r\n<Legacy>\r\n:\\a.txt\r\n</end of file/>\r\n");
        WriteFile(m_inputs / "list.bup", "/vdx11/\r\n<CD1>\r\n:\\song.mp3/0\r\n</end of file/>\r\n");
        WriteFile(m_inputs / "scratch", ":\\n.txt/2\r\n");
        WriteFile(m_inputs / "drive" / "n.txt", "nn");
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_inputs))
            std::filesystem::permissions(entry.path(),
                                         std::filesystem::perms(entry.is_directory() ? 0755 : 0644));
        std::filesystem::permissions(m_inputs, std::filesystem::perms(0755));
    }

    void TearDown() override
    {
        m_stateHome.reset();
        TempFolderTest::TearDown();
    }

    // A folder of its own for one case of one operation.
    std::filesystem::path FolderFor(const std::string& caseName, const Operation& op)
    {
        const std::filesystem::path folder = m_dir / (caseName + "-" + op.id);
        std::filesystem::create_directories(folder);
        std::filesystem::permissions(folder, std::filesystem::perms(0755));
        return folder;
    }

    // The old catalogue at file.
    std::filesystem::path OldFile(const std::filesystem::path& file)
    {
        WriteFile(file, kOldCatalogue);
        return file;
    }

    // Nothing a change leaves behind: no temporary beside the file, nothing
    // in the work folder. What was left is cleared, so that the next
    // command is not blamed for it.
    void ExpectNothingLeft(const std::filesystem::path& folder)
    {
        EXPECT_EQ(TemporariesIn(folder), std::vector<std::string>{}) << folder;
        EXPECT_EQ(NamesIn(m_work), std::vector<std::string>{});
        for (const auto& entry : std::filesystem::directory_iterator(m_work))
            std::filesystem::remove_all(entry.path());
    }

    // The work folder as the other user's own, as PrivateWorkFolder wants it.
    void GiveWorkFolderToOtherUser()
    {
        ASSERT_EQ(::chown(m_work.c_str(), kOtherUser, kOtherGroup), 0) << std::strerror(errno);
    }

    std::optional<ScopedStateHome> m_stateHome;
    std::filesystem::path m_work;  // the scratch files' and backup copies' folder
    std::filesystem::path m_inputs;  // what the commands read
    std::vector<Operation> m_operations;
};

TEST_F(ReplacedFileTest, KeepsTheMode)
{
    for (const mode_t mode : {mode_t(0640), mode_t(0600)}) {
        for (const Operation& op : m_operations) {
            SCOPED_TRACE(std::string(op.what) + ", mode " + std::to_string(mode));
            const std::filesystem::path folder = FolderFor("mode" + std::to_string(mode), op);
            const std::filesystem::path target = OldFile(folder / "target");
            ASSERT_EQ(::chmod(target.c_str(), mode), 0);

            MaybeError error = op.run(target, m_work);
            ExpectNothingLeft(folder);
            if (error) {
                ADD_FAILURE() << error->message;
                continue;
            }
            EXPECT_EQ(ReadFile(target), op.expected);
            EXPECT_EQ(StatOf(target).st_mode & 07777, mode);
        }
    }
}

TEST_F(ReplacedFileTest, KeepsTheOwnerAndGroup)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    for (const Operation& op : m_operations) {
        SCOPED_TRACE(op.what);
        const std::filesystem::path folder = FolderFor("owner", op);
        const std::filesystem::path target = OldFile(folder / "target");
        ASSERT_EQ(::chown(target.c_str(), kOtherUser, kOtherGroup), 0) << std::strerror(errno);
        ASSERT_EQ(::chmod(target.c_str(), 0640), 0);

        MaybeError error = op.run(target, m_work);
        ExpectNothingLeft(folder);
        if (error) {
            ADD_FAILURE() << error->message;
            continue;
        }
        EXPECT_EQ(ReadFile(target), op.expected);
        const struct stat after = StatOf(target);
        EXPECT_EQ(after.st_uid, kOtherUser);
        EXPECT_EQ(after.st_gid, kOtherGroup);
        EXPECT_EQ(after.st_mode & 07777, 0640u);
    }
}

// A file with a second name is rewritten in place: a new file renamed over
// one name would separate it from the other.

TEST_F(ReplacedFileTest, AFileWithASecondNameChangesUnderBoth)
{
    for (const Operation& op : m_operations) {
        SCOPED_TRACE(op.what);
        const std::filesystem::path folder = FolderFor("link", op);
        const std::filesystem::path target = OldFile(folder / "target");
        const std::filesystem::path second = folder / "second";
        std::filesystem::create_hard_link(target, second);
        const ino_t inode = StatOf(target).st_ino;

        MaybeError error = op.run(target, m_work);
        ExpectNothingLeft(folder);  // in place: the backup copy and its record are gone too
        if (error) {
            ADD_FAILURE() << error->message;
            continue;
        }
        EXPECT_EQ(ReadFile(target), op.expected);
        EXPECT_EQ(ReadFile(second), op.expected);
        EXPECT_EQ(StatOf(target).st_ino, inode);
        EXPECT_EQ(StatOf(second).st_ino, inode);
        EXPECT_EQ(StatOf(target).st_nlink, 2u);
    }
}

TEST_F(ReplacedFileTest, ChangesTheFileALinkLeadsToAndKeepsTheLink)
{
    struct LinkCase {
        const char* what;
        const char* linkFolder;  // beside "files", or "files" itself
        bool absolute;  // else relative to the link's folder
    } const cases[] = {
        {"relative link in the file's folder", "files", false},
        {"relative link in another folder", "links", false},
        {"absolute link in another folder", "links", true},
    };
    int number = 0;
    for (const LinkCase& c : cases) {
        ++number;
        for (const Operation& op : m_operations) {
            SCOPED_TRACE(std::string(op.what) + ", " + c.what);
            const std::filesystem::path folder = FolderFor("symlink" + std::to_string(number), op);
            std::filesystem::create_directories(folder / "files");
            std::filesystem::create_directories(folder / c.linkFolder);
            const std::filesystem::path file = OldFile(folder / "files" / "target");
            const std::filesystem::path link = folder / c.linkFolder / "link";
            const std::filesystem::path linkText =
                c.absolute ? file : file.lexically_relative(link.parent_path());
            std::filesystem::create_symlink(linkText, link);

            MaybeError error = op.run(link, m_work);
            ExpectNothingLeft(folder / "files");
            ExpectNothingLeft(link.parent_path());
            if (error) {
                ADD_FAILURE() << error->message;
                continue;
            }
            EXPECT_TRUE(std::filesystem::is_symlink(link));
            EXPECT_EQ(std::filesystem::read_symlink(link), linkText);
            EXPECT_EQ(ReadFile(file), op.expected);
        }
    }
}

// Running as root reaches every file: the refusal is seen by a child that
// has become another user.
TEST_F(ReplacedFileTest, RefusesAFileTheUserMayNotWrite)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a command as another user";
    GiveWorkFolderToOtherUser();
    for (const Operation& op : m_operations) {
        SCOPED_TRACE(op.what);
        // The folder is the user's, so only the file's own mode forbids.
        const std::filesystem::path folder = FolderFor("protected", op);
        ASSERT_EQ(::chown(folder.c_str(), kOtherUser, kOtherGroup), 0);
        const std::filesystem::path target = OldFile(folder / "target");
        ASSERT_EQ(::chown(target.c_str(), kOtherUser, kOtherGroup), 0);
        ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
        const ino_t inode = StatOf(target).st_ino;

        const ChildRun run = RunInChild([&] { return op.run(target, m_work); }, true);
        if (!run.becameUser)
            GTEST_SKIP() << "cannot give up root here";
        if (!run.failure.empty()) {
            ADD_FAILURE() << run.failure;
            continue;
        }
        ExpectNothingLeft(folder);
        EXPECT_NE(run.message, "") << "the write-protected file was changed";
        EXPECT_NE(run.message.find("\"" + target.string() + "\""), std::string::npos) << run.message;
        EXPECT_NE(run.message.find(std::strerror(EACCES)), std::string::npos) << run.message;
        EXPECT_EQ(ReadFile(target), kOldCatalogue);
        const struct stat after = StatOf(target);
        EXPECT_EQ(after.st_ino, inode);
        EXPECT_EQ(after.st_mode & 07777, 0444u);
    }
}

// A file the user may write in a folder they may not: no new name can be
// made there, so the file is rewritten in place through a backup copy.
TEST_F(ReplacedFileTest, ChangesAWritableFileInAFolderTheUserCannotWrite)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a command as another user";
    GiveWorkFolderToOtherUser();
    for (const Operation& op : m_operations) {
        SCOPED_TRACE(op.what);
        const std::filesystem::path folder = FolderFor("closedfolder", op);  // root's, 0755
        const std::filesystem::path target = OldFile(folder / "target");
        ASSERT_EQ(::chown(target.c_str(), kOtherUser, kOtherGroup), 0);
        ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
        const ino_t inode = StatOf(target).st_ino;

        const ChildRun run = RunInChild([&] { return op.run(target, m_work); }, true);
        if (!run.becameUser)
            GTEST_SKIP() << "cannot give up root here";
        if (!run.failure.empty()) {
            ADD_FAILURE() << run.failure;
            continue;
        }
        ExpectNothingLeft(folder);
        if (!run.message.empty()) {
            ADD_FAILURE() << run.message;
            continue;
        }
        EXPECT_EQ(ReadFile(target), op.expected);
        const struct stat after = StatOf(target);
        EXPECT_EQ(after.st_ino, inode);
        EXPECT_EQ(after.st_uid, kOtherUser);
        EXPECT_EQ(after.st_gid, kOtherGroup);
        EXPECT_EQ(after.st_mode & 07777, 0644u);
    }
}

TEST_F(ReplacedFileTest, KeepsExtendedAttributes)
{
    const char* const kName = "user.vellumdex.test";
    const std::string kValue = "kept value";
    for (const Operation& op : m_operations) {
        SCOPED_TRACE(op.what);
        const std::filesystem::path folder = FolderFor("xattr", op);
        const std::filesystem::path target = OldFile(folder / "target");
        if (::setxattr(target.c_str(), kName, kValue.data(), kValue.size(), 0) != 0) {
            if (errno == ENOTSUP)
                GTEST_SKIP() << "the file system takes no user attributes";
            FAIL() << std::strerror(errno);
        }

        MaybeError error = op.run(target, m_work);
        ExpectNothingLeft(folder);
        if (error) {
            ADD_FAILURE() << error->message;
            continue;
        }
        EXPECT_EQ(ReadFile(target), op.expected);
        std::string value(64, '\0');
        const ssize_t size = ::getxattr(target.c_str(), kName, value.data(), value.size());
        if (size < 0) {
            ADD_FAILURE() << "the attribute is gone: " << std::strerror(errno);
            continue;
        }
        value.resize(size_t(size));
        EXPECT_EQ(value, kValue);
    }
}

// A fifo is refused at once, not waited on for a reader: each command runs
// in a child whose alarm ends it if it blocks.
TEST_F(ReplacedFileTest, RefusesANameThatIsNoRegularFile)
{
    struct Kind {
        const char* what;
        std::function<bool(const std::filesystem::path&)> make;  // false: not here
        bool (*stillThere)(const std::filesystem::path&);
    } const kinds[] = {
        {"fifo", [](const std::filesystem::path& at) { return ::mkfifo(at.c_str(), 0666) == 0; },
         [](const std::filesystem::path& at) { return std::filesystem::is_fifo(at); }},
        {"folder",
         [](const std::filesystem::path& at) {
             std::filesystem::create_directory(at);
             WriteFile(at / "inside", "kept");
             return true;
         },
         [](const std::filesystem::path& at) { return ReadFile(at / "inside") == "kept"; }},
        {"device",
         [](const std::filesystem::path& at) {
             // The null device, under a name of the test's own.
             if (::mknod(at.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0)
                 return false;
             const int fd = ::open(at.c_str(), O_WRONLY | O_CLOEXEC);
             if (fd < 0)
                 return false;  // devices do not work on this file system
             ::close(fd);
             return true;
         },
         [](const std::filesystem::path& at) { return std::filesystem::is_character_file(at); }},
    };
    for (const Kind& kind : kinds) {
        for (const Operation& op : m_operations) {
            SCOPED_TRACE(std::string(op.what) + ", " + kind.what);
            const std::filesystem::path folder = FolderFor(kind.what, op);
            const std::filesystem::path target = folder / "target";
            if (!kind.make(target)) {
                std::cout << "No " << kind.what << " can be made here; not tried\n";
                break;
            }
            const ChildRun run = RunInChild([&] { return op.run(target, m_work); }, false);
            if (!run.failure.empty()) {
                ADD_FAILURE() << run.failure;
                continue;
            }
            ExpectNothingLeft(folder);
            EXPECT_NE(run.message, "") << "a " << kind.what << " was taken as a file";
            EXPECT_NE(run.message.find("\"" + target.string() + "\""), std::string::npos) << run.message;
            EXPECT_NE(run.message.find("not a regular file"), std::string::npos) << run.message;
            EXPECT_TRUE(kind.stillThere(target));
        }
    }
}

}  // namespace
}  // namespace vdx
