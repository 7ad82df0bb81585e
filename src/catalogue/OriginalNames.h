// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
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
// occurrence, original], ...], which is read as well. The store's lists
// (NameListTextOf) name each stored path by its hash instead, as the
// original gives the path itself.
QJsonValue OriginalNamesToJson(const OriginalNames& names);

// The entries of either form that are whole and fit their stored path (the
// original, recorded as a scan records names, gives it); the others are
// left out and counted in malformed. A value of neither form counts as one.
OriginalNames OriginalNamesFromJson(const QJsonValue& value, size_t& malformed);
// The same for the text form as UTF-8 bytes.
OriginalNames OriginalNamesFromUtf8(std::string_view text, size_t& malformed);

// The stored path a scan records for an original "folder/name".
std::string StoredPathOf(std::string_view original);

// A mirror's name list in the text form above, as UTF-8 bytes, kept
// alive by owner (the companion file's bytes, or a copy of the list).
struct NameListText {
    NameListText() = default;
    NameListText(std::shared_ptr<const void> owner, std::string_view text)
        : owner(std::move(owner)), text(text)
    {
    }

    std::shared_ptr<const void> owner;
    std::string_view text;
    // A list left where it is kept (the store) until a reader uses it: read
    // gives it then, and the reader lets it go again when it hands its
    // memory on, so a reading holds one list at a time. text stays empty.
    std::function<NameListText()> read;

    bool empty() const { return text.empty() && !read; }
};
// The store's text form of names, in a copy of its own.
NameListText NameListTextOf(const OriginalNames& names);

// The original names of one mirror, for readers that go through its
// section in order. Each entry of the section must be passed to next() in
// turn, so the occurrences are counted; a mirror without originals costs a
// test of a flag. The list is taken apart when first read, and each
// original checked against its stored path only when an entry asks for
// it: a large list costs little more than the entries that use it.
class MirrorNames {
public:
    MirrorNames() = default;
    explicit MirrorNames(NameListText list);
    explicit MirrorNames(const OriginalNames& names);
    MirrorNames(const MirrorNames&) = delete;
    MirrorNames& operator=(const MirrorNames&) = delete;
    MirrorNames(MirrorNames&&) = default;
    MirrorNames& operator=(MirrorNames&&) = default;

    bool empty() const { return m_list.empty(); }
    const NameListText& list() const { return m_list; }
    // Every entry that is whole and fits its stored path, in the list's
    // order; made when first asked for.
    const OriginalNames& names() const;
    // The same, taken out.
    OriginalNames takeNames();
    // Back to the section's first entry.
    void restart();
    // The original of the next entry, given its stored path, or nullptr
    // when it kept its name (or its entry in the list is damaged). The
    // text stays until the next call.
    const std::string* next(std::string_view storedPath);
    // Entries of the list the section did not hold (after a whole reading).
    size_t unmet() const;
    // Entries found damaged: not whole, or, of those checked so far, not
    // fitting their stored path.
    size_t malformed() const { return m_notWhole + m_damaged; }
    // The memory of the taken-apart list, for the next mirror a reading
    // enters: fresh memory costs a page fault per page. The list is taken
    // apart again if it is read again; a list read when used (see
    // NameListText::read) is let go as well, and read again then.
    void handIndexTo(MirrorNames& next);

private:
    static constexpr uint32_t kNone = UINT32_MAX;
    enum class Check : uint8_t { Unchecked, Fits, Damaged };
    struct Entry {
        uint64_t hash = 0;  // of its stored path, ":\\folder\\name"
        uint32_t originalAt = 0;  // in the list, as written
        uint32_t occurrence = 0;
        uint32_t nextOfPath = kNone;  // the next entry with this stored path, by occurrence
        // In the head of a path's chain: the entries of that path met in
        // this reading, and the first of them not passed yet.
        uint32_t seen = 0;
        uint32_t cursor = 0;
        Check check = Check::Unchecked;
    };
    struct Slot {
        uint32_t entry = 0;  // the head of a stored path's chain, + 1; 0 when free
    };
    // Entries of one stored path are chained in the order of occurrence, in
    // flat arrays made at the first reading, so mirrors no reading enters
    // cost nothing and no entry costs an allocation. A path is known by its
    // hash; an entry's original is checked to give the path itself when
    // first used.
    void index() const;
    // Puts a chain in the order of occurrence; returns its new head.
    uint32_t chainInOrder(uint32_t head) const;
    uint32_t headOfPath(uint64_t hash) const;
    // The stored path a scan records for original, into m_storedPath.
    void setStoredPath(std::string_view original) const;
    // Whether the entry's original is UTF-8 and gives its stored path
    // (storedPath when given, else the path of the entry's hash); the
    // original is left in m_original, its stored path in m_storedPath.
    bool fits(uint32_t entry, std::string_view storedPath = {}) const;

    // The list's text: m_list's own, or what its read gave while in use.
    std::string_view text() const { return m_list.read ? m_read.text : m_list.text; }

    NameListText m_list;
    mutable NameListText m_read;
    mutable std::vector<Entry> m_entries;
    mutable std::vector<Slot> m_slots;  // open addressing by the stored path's hash
    mutable std::optional<OriginalNames> m_names;
    mutable size_t m_notWhole = 0;
    mutable size_t m_damaged = 0;
    mutable bool m_indexed = false;
    mutable bool m_allHoldQuestionMark = true;  // lets most lines go by a byte search
    mutable std::string m_original, m_storedPath;  // kept from entry to entry
    mutable std::string m_folderOriginal;  // the last original's folder, "a/b/", and its stored path
    mutable std::string m_folderStored = ":";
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
    // Entries left out because they were damaged: those found so far.
    size_t malformed() const;
    void add(const std::string& mirrorName, const OriginalNames& names);
    void add(const std::string& mirrorName, NameListText list);
    void noteMalformed(size_t count) { m_malformed += count; }

    // The names for a section with this header name, restarted, or nullptr
    // when it has none; also nullptr for a second section of that name in
    // the same reading (after restartReading). Two readings at once, of the
    // catalogue's first and second part (part 0 and 1), each get readers of
    // their own; a name the second part took before the first part met a
    // section of it is told by secondPartMisread().
    MirrorNames* enter(const std::string& mirrorName, int part = 0);
    void restartReading();
    bool secondPartMisread() const { return m_secondPartMisread; }
    // Before the second part is read again: the sections it took are free.
    void forgetSecondPart();
    // The names of a mirror for lookups outside a reading, or nullptr.
    const OriginalNames* namesOf(const std::string& mirrorName) const;
    // Those names by stored path (empty for a mirror without names), made
    // when first asked for; for one thread at a time.
    const OriginalsByPath& byPath(const std::string& mirrorName) const;

private:
    static constexpr int kFree = -1;
    struct Mirror {
        MirrorNames readers[2];
        std::atomic<int> enteredBy{kFree};  // the part whose section took the names
    };
    std::map<std::string, Mirror> m_mirrors;
    MirrorNames* m_lastEntered[2] = {nullptr, nullptr};  // each part's, to hand its memory on
    mutable std::map<std::string, OriginalsByPath> m_byPath;
    size_t m_malformed = 0;
    bool m_secondPartMisread = false;  // set and read by the first part's thread
};

// ":\\folder\\name" of an original "folder/name", UTF-8, appended to out.
void AppendOriginalPath(std::string_view original, std::string& out);

// The original of stored within mirror names: the text for display, the
// stored path decoded when there is none.
QString OriginalDisplayPath(const std::string* original, std::string_view stored);

}  // namespace vdx
