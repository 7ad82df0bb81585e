// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A catalogue and its store as the readers see them, for the tests that stop,
// race and attack changes of the pair.

#include "catalogue/CatalogueCommands.h"
#include "catalogue/CatalogueStore.h"
#include "catalogue/MirrorRecords.h"
#include "catalogue/SectionDigest.h"
#include "cli/Cli.h"
#include "io/Database.h"
#include "support/SmallDisk.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace vdx::testing {

// What vellumdex-cli prints on stdout for args; stderr and a failure go
// after "!" so that they count too.
inline std::string CliOutput(const std::vector<std::string>& args)
{
    std::ostringstream out, err;
    const int code = RunCli(args, out, err);
    return out.str() + (code == 0 && err.str().empty() ? "" : "!" + std::to_string(code) + " " + err.str());
}

// Every fact a reader shows: per mirror its record (without what a scan
// made of the clock and the disk's free room, which differ between runs of
// one change), its original names and times; and the lines of the search
// and the trees, which show the original names.
struct ShownFacts {
    std::map<std::string, std::string> mirrors;
    std::string problem;
    std::string searched;
    std::string trees;

    bool operator==(const ShownFacts& other) const
    {
        return mirrors == other.mirrors && problem == other.problem && searched == other.searched &&
            trees == other.trees;
    }
    bool operator!=(const ShownFacts& other) const { return !(*this == other); }
    // Each mirror shown is shown in other alike.
    bool within(const ShownFacts& other) const
    {
        for (const auto& [name, facts] : mirrors) {
            const auto found = other.mirrors.find(name);
            if (found == other.mirrors.end() || found->second != facts)
                return false;
        }
        return problem.empty();
    }
};

inline void PrintTo(const ShownFacts& facts, std::ostream* out)
{
    for (const auto& [name, text] : facts.mirrors)
        *out << "\n  " << name << ": " << text;
    if (!facts.problem.empty())
        *out << "\n  problem: " << facts.problem;
    *out << "\n  search:\n" << facts.searched << "  trees:\n" << facts.trees;
}

// The names in a folder, none when there is no folder.
inline std::vector<std::string> NamesOrNone(const std::filesystem::path& folder)
{
    std::error_code missing;
    return std::filesystem::exists(folder, missing) ? NamesIn(folder) : std::vector<std::string>{};
}

// A drive's files, each with a time of its own.
inline void MakeDrive(const std::filesystem::path& root,
                      const std::vector<std::pair<std::string, std::string>>& files)
{
    int64_t second = 1700000000;
    for (const auto& [name, content] : files) {
        const std::filesystem::path file = root / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
        const struct timespec times[2] = {{second, 0}, {second, 250000000}};
        ::utimensat(AT_FDCWD, file.c_str(), times, 0);
        second += 3600;
    }
}

// Drives "d1" to "d4", "d2-changed" (what an update of the mirror of "d2"
// finds) and "new", with names the code page cannot hold, so the store
// keeps original names. "d2" and "d3" have so many that their facts fill
// pages of their own, which the store gives back when they go.
inline void MakeDrives(const std::filesystem::path& folder)
{
    std::vector<std::pair<std::string, std::string>> many;
    many.reserve(150);
    for (int i = 0; i < 150; ++i)
        many.push_back({"many/☃ snowman number " + std::to_string(i) + ".txt", "x"});
    for (int n = 1; n <= 4; ++n) {
        const std::string number = std::to_string(n);
        std::vector<std::pair<std::string, std::string>> files = {{"a.txt", std::string(size_t(n), 'a')},
                                                                  {"pics/雪" + number + ".jpg", "snow"},
                                                                  {"sn☃w " + number + ".txt", "flake"}};
        if (n == 2 || n == 3)
            files.insert(files.end(), many.begin(), many.end());
        MakeDrive(folder / ("d" + number), files);
    }
    std::vector<std::pair<std::string, std::string>> changed = {
        {"b.txt", "bee"}, {"pics/雪2.jpg", "more snow"}, {"pics/雨.jpg", "rain"}, {"sn☃w 2.txt", "flake"}};
    changed.insert(changed.end(), many.begin() + 50, many.end());
    MakeDrive(folder / "d2-changed", changed);
    MakeDrive(folder / "new", {{"new.txt", "new"}, {"ß☃.txt", "sharp"}});
}

// A new catalogue with "MirrorN" scanned from "dN" of drives for N from 1
// to mirrors, each with a note and a location, made by the tool.
inline void MakeScannedPair(const std::filesystem::path& catalogue, const std::filesystem::path& drives,
                            int mirrors)
{
    std::vector<std::vector<std::string>> commands = {{"new", catalogue.string()}};
    for (int n = 1; n <= mirrors; ++n) {
        const std::string number = std::to_string(n);
        commands.push_back(
            {"scan", catalogue.string(), (drives / ("d" + number)).string(), "--name", "Mirror" + number});
        commands.push_back({"note", catalogue.string(), "Mirror" + number, "--note", "note " + number,
                            "--location", "shelf " + number});
    }
    for (const std::vector<std::string>& command : commands) {
        std::ostringstream out, err;
        ASSERT_EQ(RunCli(command, out, err), 0) << command[0] << ": " << err.str();
    }
}

inline ShownFacts ShowFacts(const std::filesystem::path& catalogue)
{
    ShownFacts shown;
    const LoadedRecords loaded = LoadMirrorRecords(catalogue, NamesRead::Every);
    if (loaded.problem)
        shown.problem = loaded.problem->message;
    for (const auto& [name, found] : loaded.records) {
        MirrorRecord record = found;
        record.scanStarted.clear();
        record.scanEnded.clear();
        record.volumeFreeBytes = -1;
        shown.mirrors[name] = MirrorRecordToJson(record).toStdString() + " names " +
            std::string(NameListTextOf(record.originalNames).text);
    }
    const OpenedCatalogue opened = ReadMirrorNames(catalogue);
    for (const std::string& name : opened.mirrorNames) {
        shown.trees += CliOutput({"tree", catalogue.string(), name});
        const std::vector<int64_t> times = LoadMirrorTimes(catalogue, name);
        if (times.empty())
            continue;
        std::string& text = shown.mirrors[name];
        text += " times";
        for (const int64_t time : times)
            text += " " + std::to_string(time);
    }
    shown.searched = CliOutput({"search", catalogue.string(), "*"});
    return shown;
}

// The store's sections that no section of the catalogue holds (as digest
// text), and the rows of names and times that belong to no section.
inline std::vector<std::string> StrayStoreRows(const std::filesystem::path& catalogue)
{
    std::vector<std::string> stray;
    Expected<std::vector<SectionOnDisk>> sections = DigestSections(catalogue);
    struct stat info {};
    ::stat(catalogue.c_str(), &info);
    Expected<Database> db = Database::Open(StorePath(catalogue), Database::Access::Read, info.st_uid);
    if (!sections || !db)
        return {"cannot read: " + (sections ? db.error().message : sections.error().message)};
    std::set<std::string> held;
    for (const SectionOnDisk& section : *sections)
        held.insert(DigestText(section.digest));
    Expected<Statement> rows = Statement::Prepare(*db, "SELECT digest, name FROM sections");
    if (!rows)
        return {rows.error().message};
    while (rows->step()) {
        const std::string_view digest = rows->bytes(0);
        SectionDigest bytes{};
        if (digest.size() == bytes.size())
            std::copy(digest.begin(), digest.end(), bytes.begin());
        if (!held.count(DigestText(bytes)))
            stray.push_back(DigestText(bytes) + " of " + std::string(rows->bytes(1)));
    }
    for (const char* table : {"original_names", "file_facts"}) {
        const std::string sql =
            std::string("SELECT count(*) FROM ") + table + " WHERE section NOT IN (SELECT id FROM sections)";
        Expected<Statement> orphans = Statement::Prepare(*db, sql.c_str());
        if (!orphans || !orphans->step() || orphans->integer(0) != 0)
            stray.push_back(std::string("rows of ") + table + " without their section");
    }
    return stray;
}

}  // namespace vdx::testing
