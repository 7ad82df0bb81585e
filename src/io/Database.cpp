// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "io/Database.h"

#include "io/WriteHooks.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace vdx {

namespace {

// What the last refused open of this thread refused, for the message.
thread_local std::string t_refusal;
// Besides this user and root, whose files the opens of this thread accept:
// the owner of the catalogue the database belongs to.
thread_local uid_t t_trustedOwner = uid_t(-1);

using OpenCall = int (*)(const char*, int, int);
using WriteCall = ssize_t (*)(int, const void*, size_t, off_t);
using TruncateCall = int (*)(int, off_t);
using UnlinkCall = int (*)(const char*);
OpenCall g_open = nullptr;
WriteCall g_pwrite = nullptr;
using Write64Call = ssize_t (*)(int, const void*, size_t, off64_t);
Write64Call g_pwrite64 = nullptr;  // what SQLite writes with where it has it
TruncateCall g_truncate = nullptr;
UnlinkCall g_unlink = nullptr;

// Why an open failed, where the system says no more than that: a link or
// another user's file under the name (in a sticky folder another user's
// link gives EACCES, not ELOOP).
void NoteRefusal(const char* path)
{
    struct stat planted {};
    if (::lstat(path, &planted) != 0)
        return;
    if (S_ISLNK(planted.st_mode))
        t_refusal = std::string("\"") + path + "\" is a symbolic link";
    else if (planted.st_uid != ::geteuid() && planted.st_uid != 0 && planted.st_uid != t_trustedOwner)
        t_refusal = std::string("\"") + path + "\" belongs to another user";
}

// SQLite's own open, made safe beside other users' files: no link
// followed, no fifo waited on, only a regular file of ours (or root's)
// with one name; a folder only to read (SQLite opens one to flush it).
int CheckedOpen(const char* path, int flags, int mode)
{
    const int fd = g_open(path, flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0) {
        const int failure = errno;
        if (failure == ELOOP || failure == EACCES)
            NoteRefusal(path);
        errno = failure;
        return fd;
    }
    struct stat info {};
    const char* refused = nullptr;
    if (::fstat(fd, &info) != 0)
        refused = "cannot be examined";
    else if (S_ISDIR(info.st_mode) && (flags & O_ACCMODE) == O_RDONLY)
        refused = nullptr;
    else if (!S_ISREG(info.st_mode))
        refused = "is not a regular file";
    else if (info.st_uid != ::geteuid() && info.st_uid != 0 && info.st_uid != t_trustedOwner)
        refused = "belongs to another user";
    else if (info.st_nlink > 1)
        refused = "has more than one name (a hard link)";
    if (refused) {
        ::close(fd);
        t_refusal = std::string("\"") + path + "\" " + refused;
        errno = EACCES;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// The fault tests stop the program at each write, flush, cut and deletion
// of the store's files too.
ssize_t HookedWrite(int fd, const void* bytes, size_t count, off_t at)
{
    BeforeFileStep("write");
    return g_pwrite(fd, bytes, count, at);
}

ssize_t HookedWrite64(int fd, const void* bytes, size_t count, off64_t at)
{
    BeforeFileStep("write");
    return g_pwrite64(fd, bytes, count, at);
}

int HookedTruncate(int fd, off_t size)
{
    BeforeFileStep("truncate");
    return g_truncate(fd, size);
}

int HookedUnlink(const char* path)
{
    BeforeFileStep("rename");
    return g_unlink(path);
}

// SQLite flushes through no call it lets us replace: each file it opens
// gets a copy of its methods whose flush calls the hook first. The copies
// live as long as the program, as open files point at them.
struct HookedMethods {
    const sqlite3_io_methods* original = nullptr;
    sqlite3_io_methods hooked{};
};
std::mutex g_methodsLock;
HookedMethods g_methods[4];
sqlite3_vfs* g_systemVfs = nullptr;
sqlite3_vfs g_hookedVfs{};
constexpr char kHookedVfs[] = "vellumdex";

const sqlite3_io_methods* OriginalMethods(const sqlite3_io_methods* hooked)
{
    std::lock_guard<std::mutex> hold(g_methodsLock);
    for (const HookedMethods& methods : g_methods)
        if (&methods.hooked == hooked)
            return methods.original;
    return nullptr;
}

int HookedSync(sqlite3_file* file, int flags)
{
    BeforeFileStep("sync");
    return OriginalMethods(file->pMethods)->xSync(file, flags);
}

int HookedOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    const int opened = g_systemVfs->xOpen(g_systemVfs, name, file, flags, outFlags);
    if (opened != SQLITE_OK || !file->pMethods)
        return opened;
    std::lock_guard<std::mutex> hold(g_methodsLock);
    for (HookedMethods& methods : g_methods) {
        if (!methods.original) {
            methods.original = file->pMethods;
            methods.hooked = *file->pMethods;
            methods.hooked.xSync = &HookedSync;
        }
        if (methods.original == file->pMethods) {
            file->pMethods = &methods.hooked;
            break;
        }
    }
    return opened;
}

void InstallCheckedCalls()
{
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
        g_systemVfs = vfs;
        g_hookedVfs = *vfs;
        g_hookedVfs.pNext = nullptr;
        g_hookedVfs.zName = kHookedVfs;
        g_hookedVfs.xOpen = &HookedOpen;
        sqlite3_vfs_register(&g_hookedVfs, 0);
        g_open = reinterpret_cast<OpenCall>(vfs->xGetSystemCall(vfs, "open"));
        g_pwrite = reinterpret_cast<WriteCall>(vfs->xGetSystemCall(vfs, "pwrite"));
        g_pwrite64 = reinterpret_cast<Write64Call>(vfs->xGetSystemCall(vfs, "pwrite64"));
        g_truncate = reinterpret_cast<TruncateCall>(vfs->xGetSystemCall(vfs, "ftruncate"));
        g_unlink = reinterpret_cast<UnlinkCall>(vfs->xGetSystemCall(vfs, "unlink"));
        vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(&CheckedOpen));
        if (g_pwrite)
            vfs->xSetSystemCall(vfs, "pwrite", reinterpret_cast<sqlite3_syscall_ptr>(&HookedWrite));
        if (g_pwrite64)
            vfs->xSetSystemCall(vfs, "pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(&HookedWrite64));
        if (g_truncate)
            vfs->xSetSystemCall(vfs, "ftruncate", reinterpret_cast<sqlite3_syscall_ptr>(&HookedTruncate));
        if (g_unlink)
            vfs->xSetSystemCall(vfs, "unlink", reinterpret_cast<sqlite3_syscall_ptr>(&HookedUnlink));
    });
}

std::string Quoted(const std::filesystem::path& file)
{
    return "\"" + file.string() + "\"";
}

}  // namespace

Database::Database(Database&& other) noexcept : m_db(other.m_db), m_file(std::move(other.m_file))
{
    other.m_db = nullptr;
}

Database& Database::operator=(Database&& other) noexcept
{
    if (this != &other) {
        close();
        m_db = other.m_db;
        m_file = std::move(other.m_file);
        other.m_db = nullptr;
    }
    return *this;
}

Database::~Database()
{
    close();
}

void Database::close()
{
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

Expected<Database> Database::OpenWith(const std::filesystem::path& file, int flags, uid_t trustedOwner)
{
    InstallCheckedCalls();
    t_refusal.clear();
    t_trustedOwner = trustedOwner;
    Database db;
    db.m_file = file;
    const int opened = sqlite3_open_v2(file.c_str(), &db.m_db,
                                       flags | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX, kHookedVfs);
    if (opened != SQLITE_OK) {
        // SQLite refuses a link itself, before any open.
        if (t_refusal.empty())
            NoteRefusal(file.c_str());
        return db.failure("read");
    }
    sqlite3_extended_result_codes(db.m_db, 1);
    // The file may come from anywhere: no trust in what its schema asks.
    sqlite3_db_config(db.m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db.m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db.m_db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db.m_db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    // Readers hold their lock for one short query; a writer waits that out.
    sqlite3_busy_timeout(db.m_db, 30000);
    if (MaybeError error = db.exec("PRAGMA cell_size_check = ON; PRAGMA foreign_keys = ON"))
        return *error;
    // A reading of a file SQLite does not know finds out here.
    if (MaybeError error = db.exec("SELECT count(*) FROM sqlite_schema"))
        return *error;
    return db;
}

Expected<Database> Database::Open(const std::filesystem::path& file, Access access, uid_t trustedOwner)
{
    if (access == Access::Write)
        return OpenWith(file, SQLITE_OPEN_READWRITE, trustedOwner);
    // Read and write where allowed, so a journal a killed change left can
    // be rolled back; only read where the file is not ours to write.
    if (::access(file.c_str(), W_OK) == 0)
        return OpenWith(file, SQLITE_OPEN_READWRITE, trustedOwner);
    return OpenWith(file, SQLITE_OPEN_READONLY, trustedOwner);
}

Expected<Database> Database::Create(const std::filesystem::path& file, unsigned mode, uid_t trustedOwner)
{
    BeforeFileStep("write");
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 0666);
    if (fd < 0)
        return FileError("create", file.string(), errno);
    // The mode asked for, whatever the umask lets through.
    ::fchmod(fd, mode & 0666);
    ::close(fd);
    return OpenWith(file, SQLITE_OPEN_READWRITE, trustedOwner);
}

MaybeError Database::exec(const char* sql)
{
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        return failure("read");
    return std::nullopt;
}

MaybeError Database::begin()
{
    if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return failure("change");
    return std::nullopt;
}

MaybeError Database::commit()
{
    if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        Error error = failure("write");
        rollback();
        return error;
    }
    return std::nullopt;
}

void Database::rollback()
{
    if (m_db && !sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

Error Database::failure(const char* action) const
{
    std::string reason;
    const int code = m_db ? sqlite3_errcode(m_db) & 0xff : SQLITE_CANTOPEN;
    // A journal refused at its opening comes back as a database that
    // cannot be written.
    if (!t_refusal.empty() && (code == SQLITE_CANTOPEN || code == SQLITE_IOERR || code == SQLITE_READONLY))
        reason = t_refusal;
    else if (m_db)
        reason = sqlite3_errmsg(m_db);
    else
        reason = "out of memory";
    return {std::string("Cannot ") + action + " " + Quoted(m_file) + ": " + reason,
            lastFailureIsDamage() ? Error::Kind::Damaged : Error::Kind::Unreadable};
}

int64_t Database::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int Database::changes() const
{
    return sqlite3_changes(m_db);
}

bool Database::lastFailureIsDamage() const
{
    if (!m_db)
        return false;
    const int code = sqlite3_errcode(m_db) & 0xff;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

Statement::Statement(Statement&& other) noexcept
    : m_statement(other.m_statement), m_db(other.m_db), m_failed(other.m_failed)
{
    other.m_statement = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(m_statement);
        m_statement = other.m_statement;
        m_db = other.m_db;
        m_failed = other.m_failed;
        other.m_statement = nullptr;
    }
    return *this;
}

Statement::~Statement()
{
    sqlite3_finalize(m_statement);
}

Expected<Statement> Statement::Prepare(const Database& db, const char* sql)
{
    Statement statement;
    statement.m_db = &db;
    if (sqlite3_prepare_v2(db.handle(), sql, -1, &statement.m_statement, nullptr) != SQLITE_OK)
        return db.failure("read");
    return statement;
}

Statement& Statement::bind(int at, int64_t value)
{
    sqlite3_bind_int64(m_statement, at, value);
    return *this;
}

Statement& Statement::bindBlob(int at, std::string_view bytes)
{
    // An empty blob, not NULL, for empty bytes.
    sqlite3_bind_blob64(m_statement, at, bytes.empty() ? "" : bytes.data(), bytes.size(), SQLITE_STATIC);
    return *this;
}

Statement& Statement::bindText(int at, std::string_view utf8)
{
    sqlite3_bind_text64(m_statement, at, utf8.empty() ? "" : utf8.data(), utf8.size(), SQLITE_STATIC,
                        SQLITE_UTF8);
    return *this;
}

Statement& Statement::bindNull(int at)
{
    sqlite3_bind_null(m_statement, at);
    return *this;
}

bool Statement::step()
{
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW)
        return true;
    m_failed = result != SQLITE_DONE;
    return false;
}

MaybeError Statement::run()
{
    while (step()) {
    }
    if (m_failed)
        return m_db->failure("write");
    return std::nullopt;
}

Statement& Statement::reset()
{
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
    m_failed = false;
    return *this;
}

int64_t Statement::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

std::string_view Statement::bytes(int column) const
{
    const void* data = sqlite3_column_blob(m_statement, column);
    const int size = sqlite3_column_bytes(m_statement, column);
    return data ? std::string_view(static_cast<const char*>(data), size_t(size)) : std::string_view();
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

}  // namespace vdx
