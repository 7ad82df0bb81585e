// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QString>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vdx {

// A recorded entry whose path lost characters in the code page ("Привет.txt"
// is stored as "??????.txt"), with the path the file system gave it. Two
// files can share a stored path ("a☃" and "a★" are both "a?"), so an entry
// is known by its stored path and which of the mirror's entries with that
// path it is, counted from 0 in the section's order.
struct OriginalName {
    std::string stored;  // code-page bytes, ":\folder\name" as in the entry line
    uint32_t occurrence = 0;
    std::string original;  // UTF-8, "folder/name": one component per stored one

    bool operator==(const OriginalName& other) const
    {
        return stored == other.stored && occurrence == other.occurrence && original == other.original;
    }
};
using OriginalNames = std::vector<OriginalName>;

// "stored|occurrence|original|stored|...", the stored path decoded from the
// code page and written as the original is, "folder/name"; a "|" or "%"
// within a path written "%7C" or "%25". Versions before wrote [[stored,
// occurrence, original], ...], which is read as well.
QJsonValue OriginalNamesToJson(const OriginalNames& names);

// The entries of either form that are whole and fit their stored path (the
// original, recorded as a scan records names, gives it); the others are
// left out and counted in malformed. A value of neither form counts as one.
OriginalNames OriginalNamesFromJson(const QJsonValue& value, size_t& malformed);
// The same for the text form as UTF-8 bytes.
OriginalNames OriginalNamesFromUtf8(std::string_view text, size_t& malformed);

// The stored path a scan records for an original "folder/name".
std::string StoredPathOf(std::string_view original);

// The original names of one mirror, for readers that go through its
// section in order. Each entry of the section must be passed to next() in
// turn, so the occurrences are counted; a mirror without originals costs a
// test of a flag.
class MirrorNames {
public:
    MirrorNames() = default;
    explicit MirrorNames(OriginalNames names);
    // The originals handed out point into the names: moving keeps them.
    MirrorNames(const MirrorNames&) = delete;
    MirrorNames& operator=(const MirrorNames&) = delete;
    MirrorNames(MirrorNames&&) = default;
    MirrorNames& operator=(MirrorNames&&) = default;

    const OriginalNames& names() const { return m_names; }

    bool empty() const { return m_names.empty(); }
    // Back to the section's first entry.
    void restart();
    // The original of the next entry, given its stored path, or nullptr
    // when it kept its name.
    const std::string* next(std::string_view storedPath);
    // Entries of the map the section did not hold (after a whole reading).
    size_t unmet() const;

private:
    static constexpr uint32_t kNoGroup = UINT32_MAX;
    // Names grouped by stored path, each group in the order of occurrence,
    // in flat arrays made at the first reading, so mirrors no reading
    // enters cost nothing and no name costs an allocation.
    void index() const;
    uint32_t groupOf(std::string_view storedPath) const;

    OriginalNames m_names;
    mutable std::vector<uint32_t> m_slots;  // open addressing by stored path: group + 1, 0 when free
    mutable std::vector<uint32_t> m_groupStart;  // each group's start in m_byGroup, and the end
    mutable std::vector<uint32_t> m_byGroup;  // indexes into m_names
    mutable std::vector<uint32_t> m_seen;  // entries of each group met in this reading
    mutable std::vector<uint32_t> m_cursor;  // each group's first name not passed yet
    mutable bool m_indexed = false;
    mutable bool m_allHoldQuestionMark = true;  // lets most lines go by a byte search
};

// The originals of a mirror by stored path alone, for windows that list
// entries apart from their order in the section: entries that share a
// stored path show all their originals, joined by " | ".
class OriginalsByPath {
public:
    OriginalsByPath() = default;
    explicit OriginalsByPath(const OriginalNames& names);

    bool has(std::string_view stored) const { return m_paths.count(std::string(stored)) > 0; }
    // ":\Привет\Файл.txt", or the stored path decoded when it has none.
    QString shown(std::string_view stored) const;

private:
    std::unordered_map<std::string, QString> m_paths;
};

// The original names of a catalogue, per mirror name, read once from its
// companion file. The names of a mirror belong to the first section of that
// name (the newest scan); a later section of the same name keeps its stored
// names.
class OriginalNameIndex {
public:
    bool empty() const { return m_mirrors.empty(); }
    size_t mappedCount() const;
    // Entries left out because they were malformed or did not fit.
    size_t malformed() const { return m_malformed; }
    void add(const std::string& mirrorName, OriginalNames names);
    void noteMalformed(size_t count) { m_malformed += count; }

    // The names for a section with this header name, restarted, or nullptr
    // when it has none; also nullptr for a second section of that name in
    // the same reading (after restartReading).
    MirrorNames* enter(const std::string& mirrorName);
    void restartReading();
    // The names of a mirror for lookups outside a reading, or nullptr.
    const OriginalNames* namesOf(const std::string& mirrorName) const;
    // Those names by stored path (empty for a mirror without names), made
    // when first asked for; for one thread at a time.
    const OriginalsByPath& byPath(const std::string& mirrorName) const;

private:
    struct Mirror {
        MirrorNames reader;
        bool entered = false;
    };
    std::map<std::string, Mirror> m_mirrors;
    mutable std::map<std::string, OriginalsByPath> m_byPath;
    size_t m_malformed = 0;
};

// The original of stored within mirror names: the text for display, the
// stored path decoded when there is none.
QString OriginalDisplayPath(const std::string* original, std::string_view stored);

}  // namespace vdx
