// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "catalogue/CatalogueStore.h"
#include "io/Database.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace vdx::testing {

// What tests do to a catalogue's store behind the program's back.

// Runs SQL on the store; fails the test when it cannot.
inline void ChangeStore(const std::filesystem::path& catalogue, const std::string& sql)
{
    Expected<Database> db = Database::Open(StorePath(catalogue), Database::Access::Write);
    ASSERT_TRUE(db) << db.error().message;
    MaybeError error = db->exec(sql.c_str());
    ASSERT_FALSE(error) << error->message;
}

// The rows of a table of the store, or -1 when it cannot be read.
inline int64_t StoreRows(const std::filesystem::path& catalogue, const std::string& table)
{
    Expected<Database> db = Database::Open(StorePath(catalogue), Database::Access::Read);
    if (!db)
        return -1;
    const std::string sql = "SELECT count(*) FROM " + table;
    Expected<Statement> query = Statement::Prepare(*db, sql.c_str());
    return query && query->step() ? query->integer(0) : -1;
}

// A store as a later version would write it.
inline void MakeStoreOfALaterVersion(const std::filesystem::path& catalogue)
{
    if (!std::filesystem::exists(StorePath(catalogue))) {
        Expected<Database> db = Database::Create(StorePath(catalogue), 0644);
        ASSERT_TRUE(db) << db.error().message;
    }
    ChangeStore(catalogue, "PRAGMA application_id = 1447319635; PRAGMA user_version = 99");
}

// The mirror's original names forgotten, as for a mirror scanned before
// they were kept.
inline void DropStoredNames(const std::filesystem::path& catalogue, const std::string& mirror)
{
    ChangeStore(catalogue,
                "DELETE FROM original_names WHERE section IN (SELECT id FROM sections WHERE name = CAST('" +
                    mirror + "' AS BLOB))");
}

}  // namespace vdx::testing
