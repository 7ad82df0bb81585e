// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "catalogue/CatalogueStore.h"

#include "io/FileCommit.h"
#include "io/WriteHooks.h"

#include <QDateTime>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <unistd.h>

namespace vdx {

namespace {

// "VDXS": tells our store from another program's database.
constexpr int64_t kApplicationId = 0x56445853;
// CheckSchema refuses a file whose user_version is above this, and StoreChange::Begin writes this
// number at each change. Raising it therefore shuts programs with the lower number out of the
// stores that are changed from then on.
constexpr int64_t kSchemaVersion = 1;
// Times are kept in runs of this many entries, so no reader needs a
// section's times whole in one row.
constexpr size_t kTimesPerRow = 65536;
// What file_facts holds; hashes and archive members come as more kinds.
constexpr int64_t kFactModificationTime = 1;

// Sections by digest; each fact row names its section, and goes with it.
// file_facts keeps a column of per-entry facts in runs: the entries from
// first_entry on, count of them, encoded by kind.
constexpr char kSchema[] = R"(
CREATE TABLE IF NOT EXISTS sections(
  id INTEGER PRIMARY KEY,
  digest BLOB NOT NULL UNIQUE,
  name BLOB NOT NULL,
  full_name TEXT,
  record TEXT,
  times INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS original_names(
  section INTEGER PRIMARY KEY REFERENCES sections(id) ON DELETE CASCADE,
  list BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS file_facts(
  section INTEGER NOT NULL REFERENCES sections(id) ON DELETE CASCADE,
  kind INTEGER NOT NULL,
  first_entry INTEGER NOT NULL,
  count INTEGER NOT NULL,
  data BLOB NOT NULL,
  PRIMARY KEY(section, kind, first_entry)) WITHOUT ROWID;
)";

std::string Quoted(const std::filesystem::path& file)
{
    return "\"" + file.string() + "\"";
}

// A view of the digest's own bytes, not a copy, so the digest has to outlive the view. The same
// bytes are the key in the digest column and in the set that keepOnly builds.
std::string_view DigestBytes(const SectionDigest& digest)
{
    return {reinterpret_cast<const char*>(digest.data()), digest.size()};
}

// Times as the differences from one to the next (wrapping), zigzag
// varints: a few bytes an entry.
void AppendTimes(const int64_t* times, size_t count, std::string& out)
{
    // Starting from 0 puts the first time whole into its own difference. Because put calls this
    // once for each row, a row can be decoded without the one before it.
    uint64_t previous = 0;
    for (size_t i = 0; i < count; ++i) {
        // The subtraction is done unsigned, where wrapping is defined; two far-apart signed times
        // could overflow. ReadTimes adds unsigned as well, so the wrap cancels out.
        const auto delta = int64_t(uint64_t(times[i]) - previous);
        previous = uint64_t(times[i]);
        // Zigzag moves the sign to the lowest bit, so small steps back stay short too. Times 1000,
        // 1003, 1001 give the differences 1000, 3, -2 and the zigzag values 2000, 6, 3. The shift
        // by 63 yields all ones for a negative difference and 0 otherwise.
        uint64_t zigzag = (uint64_t(delta) << 1) ^ uint64_t(delta >> 63);
        while (zigzag >= 0x80) {
            // The cast keeps the low eight bits: seven of the value, and the top one set to say
            // that more follow. 2000 becomes D0 0F, while 6 and 3 take one byte each.
            out.push_back(char(zigzag | 0x80));
            zigzag >>= 7;
        }
        out.push_back(char(zigzag));
    }
}

// False when the bytes do not hold count times.
bool ReadTimes(std::string_view bytes, size_t count, std::vector<int64_t>& out)
{
    // Has to mirror AppendTimes step by step, including the start from 0. On a false return out
    // may already hold some of the times, so the caller has to drop it.
    uint64_t previous = 0;
    size_t at = 0;
    for (size_t i = 0; i < count; ++i) {
        uint64_t zigzag = 0;
        for (int shift = 0;; shift += 7) {
            // Stops at bytes that end inside a number, and at a number of more than ten bytes: the
            // tenth is shifted by 63, and a shift of 70 would be undefined for 64 bits.
            if (at >= bytes.size() || shift > 63)
                return false;
            const auto byte = uint8_t(bytes[at++]);
            zigzag |= uint64_t(byte & 0x7f) << shift;
            if (byte < 0x80)
                break;
        }
        // Undoes the zigzag: 3 gives 1 ^ -1 = -2, and 6 gives 3 ^ 0 = 3.
        const auto delta = int64_t(zigzag >> 1) ^ -int64_t(zigzag & 1);
        previous += uint64_t(delta);
        out.push_back(int64_t(previous));
    }
    // Bytes left over after count times are damage as well: the row's count and its data have to
    // agree exactly.
    return at == bytes.size();
}

// Whether others may change a file the catalogue does not let them change.
bool WiderThan(const struct stat& store, const struct stat& catalogue)
{
    // 0022 picks the write bits of group and others. A store of 0664 beside a catalogue of 0644
    // leaves 0020 and is wider; beside a catalogue of 0664 it leaves 0.
    return (store.st_mode & ~catalogue.st_mode & 0022) != 0;
}

// The kind of the Error decides what a change does with the file: StoreChange::Begin moves a
// Damaged one aside and begins anew, but stops at an Unreadable one and leaves it where it is.
MaybeError CheckSchema(const Database& db, bool writing)
{
    Expected<Statement> query = Statement::Prepare(db, "PRAGMA application_id");
    if (!query)
        return query.error();
    const int64_t id = query->step() ? query->integer(0) : 0;
    query = Statement::Prepare(db, "PRAGMA user_version");
    if (!query)
        return query.error();
    const int64_t version = query->step() ? query->integer(0) : 0;
    // SQLite reports 0 for both in a database where neither was set. StoreChange::Begin sets them
    // in the same transaction as the tables, so a file whose first change was stopped before its
    // commit is accepted here and filled by the next one.
    if (id == 0 && version == 0)
        return std::nullopt;  // new and empty
    if (id != kApplicationId)
        return Error{"Cannot read " + Quoted(db.file()) + ": it is not a Vellumdex store",
                     Error::Kind::Damaged};
    if (version > kSchemaVersion)
        return Error{std::string("Cannot ") + (writing ? "change " : "read ") + Quoted(db.file()) +
                         ": it was written by a later version of Vellumdex (store version " +
                         std::to_string(version) + ")",
                     Error::Kind::Unreadable};
    return std::nullopt;
}

// Serves StoreReader and StoreChange alike. There are three outcomes: an Error when the store
// cannot be read, an empty optional when no section has this digest, and otherwise the facts.
Expected<std::optional<SectionFacts>> FactsOf(const Database& db, const SectionDigest& digest,
                                              NamesRead names)
{
    // Both queries return four columns in the same order, so the code below reads either. Without
    // names the list is a plain NULL and original_names is not touched; with them, the LEFT JOIN
    // keeps a section that has no list.
    Expected<Statement> query = Statement::Prepare(
        db,
        names == NamesRead::None
            ? "SELECT s.record, s.full_name, s.times, NULL FROM sections s WHERE s.digest = ?"
            : "SELECT s.record, s.full_name, s.times, n.list FROM sections s "
              "LEFT JOIN original_names n ON n.section = s.id WHERE s.digest = ?");
    if (!query)
        return query.error();
    query->bindBlob(1, DigestBytes(digest));
    // A step that gives no row means either that there is none or that the read failed; failed()
    // tells the two apart.
    if (!query->step()) {
        if (query->failed())
            return db.failure("read");
        return std::optional<SectionFacts>();
    }
    SectionFacts facts;
    facts.record = MirrorRecordFromJson(query->bytes(0));
    facts.fullName = std::string(query->bytes(1));
    facts.hasTimes = query->integer(2) != 0;
    const std::string_view list = query->bytes(3);
    if (!list.empty()) {
        if (names == NamesRead::AsText || names == NamesRead::NamesOnly) {
            // The list is copied into a string of its own, because the record outlives this query.
            // The text is a view into that string, and the shared pointer stored beside it keeps
            // it alive; moving the pointer does not move the characters.
            auto bytes = std::make_shared<const std::string>(list);
            const std::string_view text(*bytes);
            facts.record.originalNamesText = {std::move(bytes), text};
        } else if (names == NamesRead::Every) {
            facts.record.originalNames = OriginalNamesFromUtf8(list, facts.record.malformedNames);
        }
    }
    return std::optional<SectionFacts>(std::move(facts));
}

// Puts the runs of one section back together in entry order. An unknown digest and a section
// without times both give an empty vector, not an Error.
Expected<std::vector<int64_t>> TimesOf(const Database& db, const SectionDigest& digest)
{
    Expected<Statement> query = Statement::Prepare(
        db,
        "SELECT f.first_entry, f.count, f.data FROM file_facts f JOIN sections s ON f.section = s.id "
        "WHERE s.digest = ? AND f.kind = ? ORDER BY f.first_entry");
    if (!query)
        return query.error();
    query->bindBlob(1, DigestBytes(digest)).bind(2, kFactModificationTime);
    std::vector<int64_t> times;
    while (query->step()) {
        // Each run has to begin where the ones before it ended. If the row from 0 on were missing,
        // the row from 65536 on would meet a size of 0 and be refused, rather than give its times
        // to the wrong entries.
        if (query->integer(0) != int64_t(times.size()) || query->integer(1) < 0 ||
            !ReadTimes(query->bytes(2), size_t(query->integer(1)), times))
            return Error{"Cannot read " + Quoted(db.file()) + ": its modification times are damaged",
                         Error::Kind::Unreadable};
    }
    if (query->failed())
        return db.failure("read");
    return times;
}

Error MovedAsideNotice(const std::filesystem::path& store, const std::filesystem::path& aside)
{
    return {"The store " + Quoted(store) + " was damaged: it was moved aside as " + Quoted(aside) +
            " and a new one begun. What only it held (records, original names, times) is in that file."};
}

LoadedRecords Problem(const Error& error)
{
    LoadedRecords loaded;
    loaded.problem = error;
    return loaded;
}

// Damage past the first page shows only where it is read: a change looks
// at all of the store before it builds on it.
MaybeError CheckWhole(const Database& db)
{
    // The argument 1 ends the check at the first problem found. A sound database answers with one
    // row holding "ok"; other text describes the problem and goes into the message.
    Expected<Statement> check = Statement::Prepare(db, "PRAGMA quick_check(1)");
    if (!check)
        return check.error();
    if (!check->step())
        return check->failed() ? db.failure("read") : MaybeError();
    const std::string found(check->bytes(0));
    if (found == "ok")
        return std::nullopt;
    return Error{"Cannot read " + Quoted(db.file()) + ": it is damaged (" + found + ")",
                 Error::Kind::Damaged};
}

// "NAME.bup.db.damaged-20261218-093012": beside it, never over another.
std::filesystem::path AsideName(const std::filesystem::path& store)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    std::filesystem::path aside = store;
    aside += ".damaged-" + stamp.toStdString();
    // Only ENOENT shows that a name is free, so a name that exists or cannot be looked up is
    // passed over. The second try ends in "-2", the third in "-3".
    for (int attempt = 2; ::access(aside.c_str(), F_OK) == 0 || errno != ENOENT; ++attempt) {
        aside = store;
        aside += ".damaged-" + stamp.toStdString() + "-" + std::to_string(attempt);
    }
    return aside;
}

}  // namespace

// Links are resolved first, so a catalogue reached through a link and by its own path shares one
// store: a link to /data/b.bup gives /data/b.bup.db. A catalogue that does not exist yet cannot be
// resolved and gets its absolute, normalized path instead.
std::filesystem::path StorePath(const std::filesystem::path& catalogue)
{
    std::error_code missing;
    std::filesystem::path file = std::filesystem::canonical(catalogue, missing);
    if (missing)
        file = std::filesystem::absolute(catalogue, missing).lexically_normal();
    file += ".db";
    return file;
}

// Two equal stamps mean that none of the three files showed a change of inode, size or
// modification time. It is meant for comparing, not for parsing.
std::string RecordsStamp(const std::filesystem::path& catalogue)
{
    std::string stamp;
    for (const std::filesystem::path& file : {StorePath(catalogue), CompanionPath(catalogue), catalogue}) {
        struct stat info {};
        if (::stat(file.c_str(), &info) == 0)
            stamp += std::to_string(info.st_ino) + ' ' + std::to_string(info.st_size) + ' ' +
                std::to_string(info.st_mtim.tv_sec) + '.' + std::to_string(info.st_mtim.tv_nsec);
        // Written for an absent file too, so each file keeps its place: with the catalogue alone
        // present the stamp begins with "||", and a store that appears later changes it.
        stamp += '|';
    }
    return stamp;
}

std::filesystem::path RetiredCompanionPath(const std::filesystem::path& catalogue)
{
    std::filesystem::path retired = CompanionPath(catalogue);
    retired += ".unused";
    return retired;
}

// An empty optional means there is no store, which LoadMirrorRecords takes as the sign to read the
// companion file instead. A store that is there but cannot be used is an Error, so the two are not
// confused.
Expected<std::optional<StoreReader>> StoreReader::Open(const std::filesystem::path& catalogue)
{
    const std::filesystem::path file = StorePath(catalogue);
    struct stat info {};
    // lstat looks at the name itself, so a link whose target is gone still counts as a store and
    // goes on to Database::Open.
    if (::lstat(file.c_str(), &info) != 0)
        return std::optional<StoreReader>();
    const std::string name = Quoted(file);
    struct stat catalogueInfo {};
    // The modes are compared for a regular file and a catalogue that can be looked up; anything
    // else is left to Database::Open, which is given the catalogue's owner.
    if (::stat(catalogue.c_str(), &catalogueInfo) == 0 && S_ISREG(info.st_mode) &&
        WiderThan(info, catalogueInfo))
        return Error{"Cannot read " + name + ": other users may change it, and not the catalogue",
                     Error::Kind::Unreadable};
    Expected<Database> db = Database::Open(file, Database::Access::Read, catalogueInfo.st_uid);
    if (!db)
        return db.error();
    if (MaybeError error = CheckSchema(*db, false))
        return *error;
    StoreReader reader;
    reader.m_db = std::move(*db);
    return std::optional<StoreReader>(std::move(reader));
}

Expected<std::optional<SectionFacts>> StoreReader::factsOf(const SectionDigest& digest, NamesRead names) const
{
    return FactsOf(m_db, digest, names);
}

Expected<std::vector<int64_t>> StoreReader::timesOf(const SectionDigest& digest) const
{
    return TimesOf(m_db, digest);
}

// Reads the flag that put sets in sections, so the larger file_facts table is not searched. A
// query that fails counts as false here and in the three methods below.
bool StoreReader::holdsTimes() const
{
    Expected<Statement> query = Statement::Prepare(m_db, "SELECT 1 FROM sections WHERE times != 0 LIMIT 1");
    return query && query->step();
}

// Asks by name and not by digest: RecordsOfSections uses it to find a section whose content no
// longer matches what was stored under its name.
bool StoreReader::knowsName(std::string_view name) const
{
    Expected<Statement> query = Statement::Prepare(m_db, "SELECT 1 FROM sections WHERE name = ? LIMIT 1");
    return query && query->bindBlob(1, name).step();
}

// Lets LoadMirrorRecords answer a request for names alone without digesting the catalogue when the
// store has no list at all.
bool StoreReader::holdsOriginalNames() const
{
    Expected<Statement> query = Statement::Prepare(m_db, "SELECT 1 FROM original_names LIMIT 1");
    return query && query->step();
}

bool StoreReader::holdsNamesOf(const SectionDigest& digest) const
{
    Expected<Statement> query = Statement::Prepare(
        m_db, "SELECT 1 FROM original_names n JOIN sections s ON n.section = s.id WHERE s.digest = ?");
    return query && query->bindBlob(1, DigestBytes(digest)).step();
}

// Opens or creates the store and returns with a transaction open, so nothing that put, putRecord
// or keepOnly does counts until commit. An empty optional means there is no store and no reason to
// make one. The sections are those of the catalogue as it stands, and are used to place records
// taken over from a companion file.
Expected<std::optional<StoreChange>> StoreChange::Begin(const std::filesystem::path& catalogue,
                                                        const struct stat& catalogueInfo, bool create,
                                                        const std::vector<SectionOnDisk>& sections)
{
    const std::filesystem::path file = StorePath(catalogue);
    StoreChange change;
    struct stat info {};
    const bool exists = ::lstat(file.c_str(), &info) == 0;
    // Built from the resolved store path, whose stem drops the ".db": /data/b.bup.db leads back to
    // /data/b.bup, and so to the companion file beside the real catalogue, not beside a link to
    // it.
    const std::filesystem::path legacy = CompanionPath(file.parent_path() / file.stem());
    const bool hasLegacy = ::access(legacy.c_str(), F_OK) == 0;
    if (exists) {
        Expected<Database> db = Database::Open(file, Database::Access::Write, catalogueInfo.st_uid);
        MaybeError problem = db ? CheckSchema(*db, true) : MaybeError(db.error());
        // Comes after the schema check, so a store of a later version is refused for its version
        // before its content is examined. An empty problem also implies that db was opened.
        if (!problem)
            problem = CheckWhole(*db);
        const bool damaged = problem && problem->kind == Error::Kind::Damaged;
        if (problem && !damaged)
            return *problem;
        if (problem) {
            // Never replaced silently: kept aside, and the change says so.
            if (db)
                db->close();
            const std::filesystem::path aside = AsideName(file);
            // The connection is closed before the rename, so no open database is left on the file
            // that is set aside.
            BeforeFileStep("rename");
            if (std::rename(file.c_str(), aside.c_str()) != 0)
                return FileError("move aside", file.string(), errno);
            change.movedAside = aside;
        } else {
            change.m_db = std::move(*db);
        }
    }
    // Not open means that there was no store or that a damaged one was just moved aside; in both
    // cases the name is free for a new file.
    if (!change.m_db.isOpen()) {
        // One moved aside is followed by an empty one, so the change can say so.
        if (!create && !hasLegacy && !change.movedAside)
            return std::optional<StoreChange>();
        // The new store takes the read and write bits of the catalogue, without the execute bits:
        // 0755 becomes 0644.
        Expected<Database> db = Database::Create(file, catalogueInfo.st_mode & 0666, catalogueInfo.st_uid);
        if (!db)
            return db.error();
        // auto_vacuum is set before the transaction and before kSchema, because SQLite takes the
        // change directly only while the database has no tables.
        change.m_db = std::move(*db);
        // The file shrinks when a mirror's facts go, as the catalogue does.
        if (MaybeError error = change.m_db.exec("PRAGMA auto_vacuum = FULL"))
            return *error;
        // A store created by root would belong to root, and the owner of the catalogue could not
        // change it afterwards. If the owner cannot be set, the change still goes on.
        if (::geteuid() == 0)
            if (::chown(file.c_str(), catalogueInfo.st_uid, catalogueInfo.st_gid) != 0) {
            }
    } else if ((info.st_mode & 0777 & ~catalogueInfo.st_mode) != 0) {
        // No more open to others than the catalogue it belongs to.
        ::chmod(file.c_str(), info.st_mode & catalogueInfo.st_mode & 0666);
    }
    // Tables, marks, taken-over records and the caller's changes share this one transaction. If
    // the change ends without a commit, SQLite keeps none of them.
    if (MaybeError error = change.m_db.begin())
        return *error;
    // Runs at each change: IF NOT EXISTS makes it do nothing where the tables are already there.
    if (MaybeError error = change.m_db.exec(kSchema))
        return *error;
    const std::string pragmas = "PRAGMA application_id = " + std::to_string(kApplicationId) +
        "; PRAGMA user_version = " + std::to_string(kSchemaVersion);
    if (MaybeError error = change.m_db.exec(pragmas.c_str()))
        return *error;

    // An older version's records: each goes to the section its name shows
    // now, once; the store is the only home of records from then on.
    if (hasLegacy && !exists) {
        const LoadedRecords old = LoadCompanionRecords(file.parent_path() / file.stem(), NamesRead::Every);
        // A later version's file is whole: not this version's to take in.
        if (old.laterVersion)
            return *old.problem;
        for (const auto& [name, record] : old.records) {
            // The old records are keyed by name and the store by digest, so a record needs a
            // section to give it one. A name that the catalogue no longer has is left behind.
            const SectionOnDisk* section = FirstSectionOf(sections, name);
            if (!section)
                continue;
            NewSectionFacts facts;
            facts.digest = section->digest;
            facts.name = name;
            facts.record = record;
            if (MaybeError error = change.put(facts))
                return *error;
        }
        // Only noted here. The file is renamed in commit, once the records taken from it are in
        // the store for good.
        change.m_legacy = legacy;
        change.migrated = true;
    } else if (hasLegacy) {
        change.m_legacy = legacy;  // read in by a change that was stopped before its rename
    }
    return std::optional<StoreChange>(std::move(change));
}

Expected<std::optional<SectionFacts>> StoreChange::factsOf(const SectionDigest& digest, NamesRead names) const
{
    return FactsOf(m_db, digest, names);
}

// Replaces all that is known of a digest. Deleting the old section row takes its names and times
// along through ON DELETE CASCADE, which SQLite follows only on a connection with foreign_keys on.
// What facts leaves out is therefore gone afterwards; putRecord is the way to change a record
// alone.
MaybeError StoreChange::put(const NewSectionFacts& facts)
{
    Expected<Statement> drop = Statement::Prepare(m_db, "DELETE FROM sections WHERE digest = ?");
    if (!drop)
        return drop.error();
    if (MaybeError error = drop->bindBlob(1, DigestBytes(facts.digest)).run())
        return error;
    Expected<Statement> insert = Statement::Prepare(
        m_db, "INSERT INTO sections(digest, name, full_name, record, times) VALUES(?, ?, ?, ?, ?)");
    if (!insert)
        return insert.error();
    const QByteArray record = MirrorRecordToJson(facts.record);
    insert->bindBlob(1, DigestBytes(facts.digest)).bindBlob(2, facts.name);
    if (facts.fullName.empty())
        insert->bindNull(3);
    else
        insert->bindText(3, facts.fullName);
    insert->bindText(4, {record.constData(), size_t(record.size())});
    // Has to agree with whether rows go into file_facts below, since hasTimes and holdsTimes rely
    // on this flag without looking there.
    insert->bind(5, facts.times.empty() ? 0 : 1);
    if (MaybeError error = insert->run())
        return error;
    // Taken right after the insert, before another one can change it; the names and times below
    // are tied to the section by this id.
    const int64_t section = m_db.lastInsertId();
    if (!facts.record.originalNames.empty()) {
        const NameListText list = NameListTextOf(facts.record.originalNames);
        Expected<Statement> names =
            Statement::Prepare(m_db, "INSERT INTO original_names(section, list) VALUES(?, ?)");
        if (!names)
            return names.error();
        if (MaybeError error = names->bind(1, section).bindBlob(2, list.text).run())
            return error;
    }
    if (!facts.times.empty()) {
        Expected<Statement> times = Statement::Prepare(
            m_db, "INSERT INTO file_facts(section, kind, first_entry, count, data) VALUES(?, ?, ?, ?, ?)");
        if (!times)
            return times.error();
        std::string data;
        // 70000 times become two rows: first_entry 0 with count 65536, and first_entry 65536 with
        // count 4464. TimesOf relies on these runs following each other without a gap.
        for (size_t first = 0; first < facts.times.size(); first += kTimesPerRow) {
            const size_t count = std::min(kTimesPerRow, facts.times.size() - first);
            data.clear();
            AppendTimes(facts.times.data() + first, count, data);
            // A statement that has run has to be reset before SQLite takes new values for it. Data
            // is refilled for the next row only after this one has run.
            times->reset()
                .bind(1, section)
                .bind(2, kFactModificationTime)
                .bind(3, int64_t(first))
                .bind(4, int64_t(count))
                .bindBlob(5, data);
            if (MaybeError error = times->run())
                return error;
        }
    }
    return std::nullopt;
}

// Changes the record column and leaves the names, full name and times of the section as they are.
// The name is used only when the digest has no row yet.
MaybeError StoreChange::putRecord(const SectionDigest& digest, const std::string& name,
                                  const MirrorRecord& record)
{
    const QByteArray json = MirrorRecordToJson(record);
    Expected<Statement> update = Statement::Prepare(m_db, "UPDATE sections SET record = ? WHERE digest = ?");
    if (!update)
        return update.error();
    if (MaybeError error = update->bindText(1, {json.constData(), size_t(json.size())})
                               .bindBlob(2, DigestBytes(digest))
                               .run())
        return error;
    // An UPDATE counts the rows it matched, even where the value was the same, so 0 means that the
    // digest is not in the store and a row has to be made.
    if (m_db.changes() > 0)
        return std::nullopt;
    NewSectionFacts facts;
    facts.digest = digest;
    facts.name = name;
    facts.record = record;
    // The record may carry a list of names, which put would write to original_names; this call
    // stores the record alone.
    facts.record.originalNames.clear();
    return put(facts);
}

// Drops what belongs to no listed section, with its names and times. An empty list of sections
// empties the store, so a caller must not pass one after a failed reading of the catalogue.
MaybeError StoreChange::keepOnly(const std::vector<SectionOnDisk>& sections)
{
    std::set<std::string, std::less<>> kept;
    for (const SectionOnDisk& section : sections)
        kept.emplace(DigestBytes(section.digest));
    Expected<Statement> all = Statement::Prepare(m_db, "SELECT id, digest FROM sections");
    if (!all)
        return all.error();
    // The ids are collected first and deleted afterwards, so that no row is removed from the table
    // while the SELECT is still walking it.
    std::vector<int64_t> dropped;
    while (all->step())
        if (kept.find(all->bytes(1)) == kept.end())
            dropped.push_back(all->integer(0));
    if (all->failed())
        return m_db.failure("read");
    Expected<Statement> drop = Statement::Prepare(m_db, "DELETE FROM sections WHERE id = ?");
    if (!drop)
        return drop.error();
    for (const int64_t id : dropped)
        if (MaybeError error = drop->reset().bind(1, id).run())
            return error;
    return std::nullopt;
}

// The order matters: the companion file is retired only after the database has committed. The
// other way round, a stop in between would leave the old records in neither place where they are
// looked for.
MaybeError StoreChange::commit()
{
    if (MaybeError error = m_db.commit())
        return error;
    if (!m_legacy.empty()) {
        // Read in: its content lives in the store now.
        const std::filesystem::path retired = RetiredCompanionPath(m_legacy.parent_path() / m_legacy.stem());
        BeforeFileStep("rename");
        // A failed rename does not fail the change, as the records are already stored. The next
        // change finds both files, does not read the old one again, and tries the rename once
        // more. An earlier retired file of that name is replaced.
        if (::rename(m_legacy.c_str(), retired.c_str()) == 0)
            SyncFolder(m_legacy.parent_path());
        m_legacy.clear();
    }
    return std::nullopt;
}

// Hooks the store into a change of the catalogue in two halves. Before the write, the new
// section's facts are added while those of the old sections stay; after the commit, facts whose
// section is gone are dropped. A stop in between leaves surplus rows, but takes no facts from a
// section that either content holds.
void AddStoreSteps(FileChange& change, StoreStep step)
{
    auto shared = std::make_shared<StoreStep>(std::move(step));
    change.beforeWrite = [shared](LineReader* oldContent, const struct stat* oldInfo) -> MaybeError {
        std::vector<SectionOnDisk> sections;
        if (oldContent) {
            Expected<std::vector<SectionOnDisk>> read = DigestSections(*oldContent);
            if (!read)
                return read.error();
            sections = std::move(*read);
        }
        struct stat info {};
        if (oldInfo) {
            info = *oldInfo;
        } else {
            // The mask can only be read by setting it, so it is set and put straight back. With a
            // mask of 0022 the store of a new catalogue gets 0644.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            info.st_mode = S_IFREG | (0666 & ~mask);
            info.st_uid = ::geteuid();
            info.st_gid = ::getegid();
        }
        // Also decides whether Begin may create a store: a change that brings no facts does not
        // make one.
        const bool adds = shared->newSection && shared->makeFacts;
        Expected<std::optional<StoreChange>> store =
            StoreChange::Begin(shared->catalogue, info, adds, sections);
        // A folder that takes no new file (the catalogue is rewritten in
        // place there) gets no store: the change goes on without its facts,
        // which leaves nothing false, and says so.
        const std::filesystem::path file = StorePath(shared->catalogue);
        struct stat none {};
        // All three have to hold: the store could not be begun, none exists, and the folder cannot
        // be written. If a store does exist the Error stops the change, because its facts could no
        // longer be kept in step.
        if (!store && ::lstat(file.c_str(), &none) != 0 && ::access(file.parent_path().c_str(), W_OK) != 0) {
            if (shared->notice)
                shared->notice(Error{store.error().message +
                                     ". The change was made without the facts the store would keep"});
            return std::nullopt;
        }
        if (!store)
            return store.error();
        if (!*store)
            return std::nullopt;
        if ((*store)->movedAside && shared->notice)
            shared->notice(MovedAsideNotice(StorePath(shared->catalogue), *(*store)->movedAside));
        // Works on the sections of the old content, since the catalogue has not been written yet.
        // The section that is about to be replaced keeps its facts in case the write fails.
        if (MaybeError error = (*store)->keepOnly(sections))
            return error;
        if (adds) {
            std::optional<SectionFacts> previous;
            // The facts so far are found through the old section of the same name, since the new
            // section has another key. makeFacts gets null when there is no such section or the
            // store knows nothing of it, and the pointer is good only during that call.
            if (const SectionOnDisk* shown = FirstSectionOf(sections, shared->name)) {
                Expected<std::optional<SectionFacts>> facts =
                    (*store)->factsOf(shown->digest, NamesRead::None);
                if (!facts)
                    return facts.error();
                previous = std::move(*facts);
            }
            NewSectionFacts facts = shared->makeFacts(previous ? &*previous : nullptr);
            // Set after makeFacts, so whatever it put into these two fields does not count. The
            // digest has to be that of the section as it will be written, or no later lookup finds
            // the facts.
            facts.digest = *shared->newSection;
            facts.name = shared->name;
            if (MaybeError error = (*store)->put(facts))
                return error;
        }
        return (*store)->commit();
    };
    // What is left after a failure here only costs room: the next change
    // drops it.
    change.afterCommit = [shared] {
        // Digested afresh from the file on disk, which now holds the new content; the sections
        // seen before the write are out of date.
        Expected<std::vector<SectionOnDisk>> sections = DigestSections(shared->catalogue);
        if (!sections)
            return;
        struct stat info {};
        if (::stat(shared->catalogue.c_str(), &info) != 0)
            return;
        Expected<std::optional<StoreChange>> store =
            StoreChange::Begin(shared->catalogue, info, false, *sections);
        if (!store || !*store)
            return;
        // keepOnly returns an Error or nothing, so this commits only when the dropping went
        // through.
        if (!(*store)->keepOnly(*sections))
            (*store)->commit();
    };
}

// The header comes separately because lines holds just what follows it. The result is the key
// under which the facts are stored, so header and lines have to be the ones that go into the
// catalogue.
Expected<SectionDigest> DigestOfNewSection(std::string_view header, LineReader& lines)
{
    SectionDigester digester;
    digester.addLine(header);
    std::string_view line;
    while (lines.next(line))
        digester.addLine(line);
    // next() returns false at the end and on a failed read alike; without this check a cut-off
    // section would get a digest.
    if (lines.error())
        return *lines.error();
    return digester.digest();
}

namespace {

// The records of sections (the first listed ones of their names among
// them) as the store holds them.
LoadedRecords RecordsOfSections(StoreReader store, const std::vector<SectionOnDisk>& sections, NamesRead names)
{
    // Lists taken as text stay in the store until a reader uses them, one
    // mirror at a time (MirrorNames), so a large catalogue's lists are never
    // in memory at once. The two parts of a search read theirs from two
    // threads: one query at a time.
    struct SharedReader {
        std::mutex lock;
        StoreReader reader;
    };
    const auto shared = std::make_shared<SharedReader>();
    // From here on the reader belongs to the shared object. The read functions set below hold that
    // object too, so the database stays open until the last record carrying one is gone. The loop
    // itself takes no lock, as no such function has been handed out yet.
    shared->reader = std::move(store);
    const StoreReader& reader = shared->reader;
    const bool readWhenUsed = names == NamesRead::AsText || names == NamesRead::NamesOnly;
    LoadedRecords loaded;
    for (const SectionOnDisk& section : sections) {
        // The records are keyed by name, so of several sections with one name the first alone
        // supplies the record.
        if (!section.first)
            continue;
        Expected<std::optional<SectionFacts>> facts =
            reader.factsOf(section.digest, readWhenUsed ? NamesRead::None : names);
        if (!facts)
            return Problem(facts.error());
        // Set only where a list exists, so a section without names does not promise any. The
        // digest is captured by value, because sections may be gone when the function is called.
        if (*facts && readWhenUsed && reader.holdsNamesOf(section.digest))
            (*facts)->record.originalNamesText.read = [shared, digest = section.digest]() -> NameListText {
                const std::lock_guard<std::mutex> hold(shared->lock);
                // A list that can no longer be read leaves the stored names.
                Expected<std::optional<SectionFacts>> read =
                    shared->reader.factsOf(digest, NamesRead::AsText);
                return read && *read ? std::move((*read)->record.originalNamesText) : NameListText();
            };
        // A section whose record was cleared and that has no names: as good as none.
        if (*facts && (!(*facts)->record.empty() || !(*facts)->record.originalNamesText.empty()))
            loaded.records[section.name] = std::move((*facts)->record);
        else if (!*facts && reader.knowsName(section.name))
            loaded.unmatched.push_back(section.name);
    }
    return loaded;
}

}  // namespace

// A store, where there is one, is the sole source; the companion file is read only in its absence.
// Sections that the caller has already digested save a reading of the catalogue, but have to come
// from its present content.
LoadedRecords LoadMirrorRecords(const std::filesystem::path& catalogue, NamesRead names,
                                const std::vector<SectionOnDisk>* digested)
{
    Expected<std::optional<StoreReader>> store = StoreReader::Open(catalogue);
    if (!store)
        return Problem(store.error());
    if (!*store)
        return LoadCompanionRecords(catalogue, names);
    if (digested)
        return RecordsOfSections(std::move(**store), *digested, names);
    // The sections' digests cost a reading of the catalogue: not for nothing.
    if (names == NamesRead::NamesOnly && !(*store)->holdsOriginalNames())
        return {};
    Expected<std::vector<SectionOnDisk>> sections = DigestSections(catalogue);
    if (!sections)
        return Problem(sections.error());
    return RecordsOfSections(std::move(**store), *sections, names);
}

// An empty result does not tell a failure from a section that has no times: a missing or
// unreadable store, an unknown name and damaged times all end the same way.
std::vector<int64_t> LoadMirrorTimes(const std::filesystem::path& catalogue, std::string_view name)
{
    Expected<std::optional<StoreReader>> store = StoreReader::Open(catalogue);
    if (!store || !*store)
        return {};
    Expected<std::vector<SectionOnDisk>> sections = DigestSections(catalogue);
    if (!sections)
        return {};
    const SectionOnDisk* section = FirstSectionOf(*sections, name);
    if (!section)
        return {};
    Expected<std::vector<int64_t>> times = (*store)->timesOf(section->digest);
    return times ? std::move(*times) : std::vector<int64_t>();
}

// All the work happens in decide, which CommitFileChange calls with the old content. It returns
// false even after a successful change of the store, because the catalogue itself is to stay as it
// is.
MaybeError ChangeMirrorRecords(const std::filesystem::path& catalogue,
                               const std::function<void(MirrorRecords&)>& edit,
                               const ChangeSettings& settings, MaybeError* notice)
{
    FileChange change;
    change.target = catalogue;
    change.mustExist = true;
    change.settings = settings;
    // Under the catalogue's lock, which it keeps as it is: the store alone changes.
    auto decide = [&](LineReader& oldContent) -> Expected<bool> {
        Expected<std::vector<SectionOnDisk>> sections = DigestSections(oldContent);
        if (!sections)
            return sections.error();
        MirrorRecords before;
        Expected<std::optional<StoreReader>> reader = StoreReader::Open(catalogue);
        // A damaged store holds no record to keep: Begin moves it aside.
        if (!reader && reader.error().kind != Error::Kind::Damaged)
            return reader.error();
        if (reader && *reader) {
            for (const SectionOnDisk& section : *sections) {
                if (!section.first)
                    continue;
                Expected<std::optional<SectionFacts>> facts =
                    (*reader)->factsOf(section.digest, NamesRead::None);
                if (!facts && facts.error().kind == Error::Kind::Damaged) {
                    // Records read before the damage showed are dropped as well: Begin will start
                    // from an empty store, and comparing with records that are no longer in it
                    // would leave them out as unchanged.
                    before.clear();
                    break;
                }
                if (!facts)
                    return facts.error();
                if (*facts)
                    before[section.name] = std::move((*facts)->record);
            }
        } else if (reader) {
            LoadedRecords old = LoadCompanionRecords(catalogue, NamesRead::None);
            if (old.laterVersion)
                return *old.problem;
            before = std::move(old.records);
        }
        // Closes the reading connection before Begin opens the store for writing and perhaps
        // renames it.
        reader = std::optional<StoreReader>();
        MirrorRecords after = before;
        edit(after);
        // Holds pointers into sections and after, or to kNone, so neither container may change
        // until the records are written.
        std::vector<std::pair<const SectionOnDisk*, const MirrorRecord*>> changed;
        static const MirrorRecord kNone;
        for (const SectionOnDisk& section : *sections) {
            if (!section.first)
                continue;
            const auto was = before.find(section.name);
            const auto now = after.find(section.name);
            // A record that edit erased counts as an empty one, so erasing it clears what is
            // stored. Names that edit adds without a section in the catalogue are passed over,
            // since this loop goes by sections.
            const MirrorRecord& next = now == after.end() ? kNone : now->second;
            // Compares the JSON that would be stored. A section that had no record and is given an
            // empty one counts as unchanged.
            const bool same = was == before.end()
                ? next.empty()
                : MirrorRecordToJson(was->second) == MirrorRecordToJson(next);
            if (!same)
                changed.emplace_back(&section, &next);
        }
        // Returning before Begin means that an edit without effect neither creates a store nor
        // takes over a companion file.
        if (changed.empty())
            return false;
        struct stat info {};
        if (::stat(catalogue.c_str(), &info) != 0)
            return FileError("read", catalogue.string(), errno);
        // With create set, a result without an Error holds a store, so it is used below without a
        // check for an empty optional.
        Expected<std::optional<StoreChange>> store = StoreChange::Begin(catalogue, info, true, *sections);
        if (!store)
            return store.error();
        if ((*store)->movedAside && notice)
            *notice = MovedAsideNotice(StorePath(catalogue), *(*store)->movedAside);
        // What a stopped change left behind goes as with any other change.
        if (MaybeError error = (*store)->keepOnly(*sections))
            return *error;
        // Records that Begin has just taken over from a companion file keep their names here, as
        // putRecord replaces the record column alone.
        for (const auto& [section, record] : changed)
            if (MaybeError error = (*store)->putRecord(section->digest, section->name, *record))
                return *error;
        if (MaybeError error = (*store)->commit())
            return *error;
        return false;
    };
    Expected<bool> changed = CommitFileChange(
        change, [](LineReader*, LineWriter&) -> MaybeError { return std::nullopt; }, decide);
    return changed ? MaybeError() : MaybeError(changed.error());
}

}  // namespace vdx
