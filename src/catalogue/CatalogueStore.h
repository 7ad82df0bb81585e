// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "catalogue/MirrorRecords.h"
#include "catalogue/SectionDigest.h"
#include "common/Error.h"
#include "io/Database.h"
#include "io/FileCommit.h"

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vdx {

// The store beside a catalogue: an SQLite database that holds what the
// catalogue's text cannot (each mirror's record, the original names of
// files and mirrors, each file's modification time). Every fact belongs
// to one section by its digest (SectionDigest.h), so a reader shows a fact
// only for the section it was recorded for, and a change that was killed
// leaves nothing false: it writes the new section's facts before the
// catalogue and drops the old ones after. Deleting the store loses only
// what it holds; the catalogue stays whole and readable by any program.

// "NAME.bup.db" beside the file the catalogue name leads to (through
// symbolic links), so a link to a catalogue finds the same store.
std::filesystem::path StorePath(const std::filesystem::path& catalogue);

// A modification time not known.
inline constexpr int64_t kNoTime = INT64_MIN;

// What the store holds for one section.
struct SectionFacts {
    MirrorRecord record;  // with its original names as read
    std::string fullName;  // the mirror's name as typed (UTF-8) where the code page lost characters
    bool hasTimes = false;
};

// What a change writes for the section it makes.
struct NewSectionFacts {
    SectionDigest digest{};
    std::string name;  // code-page bytes
    std::string fullName;  // empty when the name kept every character
    MirrorRecord record;  // its originalNames are written too
    // Nanoseconds since 1970 of each entry line in order, kNoTime where
    // not known; empty when the section has no times.
    std::vector<int64_t> times;
};

// Reads a store. Each query is a read of its own, so a writer waits for
// none longer than one query.
class StoreReader {
public:
    // Nothing when there is no store. A store that cannot be trusted (a
    // link, another user's file, one others may change) or read gives an
    // Error naming it and the reason; the catalogue is read without it.
    static Expected<std::optional<StoreReader>> Open(const std::filesystem::path& catalogue);

    const std::filesystem::path& file() const { return m_db.file(); }
    // The facts of a section, or nothing when the store holds none for it.
    Expected<std::optional<SectionFacts>> factsOf(const SectionDigest& digest, NamesRead names) const;
    // Each entry line's time in order, kNoTime where unknown; empty when
    // the section has none.
    Expected<std::vector<int64_t>> timesOf(const SectionDigest& digest) const;
    // Whether any section's facts hold original names: readers that only
    // need those skip the digests otherwise.
    bool holdsOriginalNames() const;
    // Whether the section's facts hold original names, asked without
    // reading them.
    bool holdsNamesOf(const SectionDigest& digest) const;
    // Whether any section's facts hold modification times.
    bool holdsTimes() const;
    // Whether it holds facts for some section of that name.
    bool knowsName(std::string_view name) const;

private:
    Database m_db;
};

// A change of the store, made while the catalogue's lock is held (see
// FileChange::beforeWrite and afterCommit), in one transaction.
class StoreChange {
public:
    // Opens the store, creating it when create is set and there is none;
    // catalogueInfo gives the mode it may have at most (and, for root, its
    // owner). Nothing when there is none and create is not set. A damaged
    // store is moved aside under a dated name, said in movedAside, and a
    // new one begun. A JSON companion file of an older version is read in
    // at the first change (its records bound to the sections they belong
    // to, given in sections) and left renamed, said in migrated.
    static Expected<std::optional<StoreChange>> Begin(const std::filesystem::path& catalogue,
                                                      const struct stat& catalogueInfo, bool create,
                                                      const std::vector<SectionOnDisk>& sections);

    // The facts of a section (for a new record that keeps the note).
    Expected<std::optional<SectionFacts>> factsOf(const SectionDigest& digest, NamesRead names) const;
    // Writes a section's facts, replacing what the store held for its
    // digest.
    MaybeError put(const NewSectionFacts& facts);
    // Changes only the record of a section (its names and times stay).
    MaybeError putRecord(const SectionDigest& digest, const std::string& name, const MirrorRecord& record);
    // Drops the facts of every section not among sections.
    MaybeError keepOnly(const std::vector<SectionOnDisk>& sections);
    MaybeError commit();

    const std::filesystem::path& file() const { return m_db.file(); }
    std::optional<std::filesystem::path> movedAside;
    bool migrated = false;

private:
    Database m_db;
    std::filesystem::path m_legacy;  // the JSON companion to rename after the commit
};

// The store's part of a change of the catalogue, run under its lock. Before
// the catalogue is written: the facts of sections the old catalogue does
// not hold (left by a change that was stopped) are dropped, and the new
// section's facts written, made by makeFacts from the facts the name's shown
// section had (null when none). After the catalogue is on the disk, or is
// whole again after a failed write: the facts of sections it does not hold
// are dropped. A change without a new section only drops.
struct StoreStep {
    std::filesystem::path catalogue;
    std::string name;  // the mirror whose section the change writes
    std::optional<SectionDigest> newSection;
    std::function<NewSectionFacts(const SectionFacts* previous)> makeFacts;
    // Told what the user should know though the change went on: a damaged
    // store moved aside.
    std::function<void(const Error& notice)> notice = {};
};
void AddStoreSteps(FileChange& change, StoreStep step);

// The digest of a section as the line writer writes it: its header line,
// then every line of lines from where it stands to its end.
Expected<SectionDigest> DigestOfNewSection(std::string_view header, LineReader& lines);

// Each entry's time of the mirror shown for name (its first listed
// section), or empty when the store has none for that section.
std::vector<int64_t> LoadMirrorTimes(const std::filesystem::path& catalogue, std::string_view name);

// What changes when the records readers show may change: the store's, the
// companion file's and the catalogue's file, size and time. Readers that
// keep what they read compare it to read again only when needed.
std::string RecordsStamp(const std::filesystem::path& catalogue);

// The name a JSON companion file is left under once read into the store.
std::filesystem::path RetiredCompanionPath(const std::filesystem::path& catalogue);

}  // namespace vdx
