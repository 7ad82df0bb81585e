// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/Error.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>

struct sqlite3;
struct sqlite3_stmt;

namespace vdx {

// One connection to an SQLite database file, the store beside a catalogue.
//
// Every file SQLite opens for it (the database, its rollback journal, its
// folder for a flush) is opened without following a symbolic link, and
// only when it is a regular file (a folder for the flush) owned by this
// user or root with no other name: a link, fifo, device or another user's
// file planted under one of those names is refused, and the refusal named
// in the error. Journals get the mode of the database file. trustedOwner
// is one more owner whose files are accepted: the owner of the catalogue
// the database belongs to, which could change it anyway.
class Database {
public:
    enum class Access { Read, Write };

    Database() = default;
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    // Opens an existing database file. Write access may roll back what a
    // killed change left in the journal; read access takes no lock that
    // holds a writer up for long.
    static Expected<Database> Open(const std::filesystem::path& file, Access access,
                                   uid_t trustedOwner = uid_t(-1));
    // Creates a new, empty database file with the given mode (O_EXCL: an
    // existing name is an error) and opens it for writing.
    static Expected<Database> Create(const std::filesystem::path& file, unsigned mode,
                                     uid_t trustedOwner = uid_t(-1));

    bool isOpen() const { return m_db != nullptr; }
    const std::filesystem::path& file() const { return m_file; }

    MaybeError exec(const char* sql);
    // BEGIN IMMEDIATE, COMMIT, ROLLBACK.
    MaybeError begin();
    MaybeError commit();
    void rollback();

    // The last failure as a message naming the file: "Cannot ACTION
    // "FILE": REASON".
    Error failure(const char* action) const;
    // The last failure says the file is not a database or is damaged.
    bool lastFailureIsDamage() const;

    int64_t lastInsertId() const;
    // Rows the last statement changed.
    int changes() const;
    sqlite3* handle() const { return m_db; }
    void close();

private:
    static Expected<Database> OpenWith(const std::filesystem::path& file, int flags, uid_t trustedOwner);

    sqlite3* m_db = nullptr;
    std::filesystem::path m_file;
};

// A prepared statement of one Database; reset before each use.
class Statement {
public:
    Statement() = default;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    static Expected<Statement> Prepare(const Database& db, const char* sql);

    // Positions count from 1, as in SQL.
    Statement& bind(int at, int64_t value);
    // Bound as a blob: the bytes stay the caller's until the statement runs.
    Statement& bindBlob(int at, std::string_view bytes);
    Statement& bindText(int at, std::string_view utf8);
    Statement& bindNull(int at);
    // True while a row is there; false at the end or on failure (failed()).
    bool step();
    // The statement ran to its end without failure.
    MaybeError run();
    bool failed() const { return m_failed; }
    Statement& reset();

    int64_t integer(int column) const;
    // The bytes of a blob or text column, valid until the next step or reset.
    std::string_view bytes(int column) const;
    bool isNull(int column) const;

private:
    sqlite3_stmt* m_statement = nullptr;
    const Database* m_db = nullptr;
    bool m_failed = false;
};

}  // namespace vdx
