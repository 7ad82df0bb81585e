// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "catalogue/CatalogueStore.h"
#include "catalogue/OriginalNames.h"
#include "common/Error.h"
#include "io/LargeArray.h"

#include <QCollator>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vdx {

// One mirror as a folder tree, kept compact for mirrors of millions of
// entries: nodes in arrays, their texts in one block. A node is found by
// (parent, text), which is the same as by key since a node's key is its
// parent's key, "\" and its text.
//
// Children are shown in order: folders before files, each group in the
// mirror list's order (the user's collation, case-blind). A folder's
// children are put in order the first time anyone asks for them by row, so
// building stays one pass and only folders that are opened pay for sorting.
//
// Entries come folder by folder, so while the tree is built each folder on
// the path of the last entry keeps a small set of its children: a folder
// made during that path's run has all its children there, and looking them
// up costs no trip through memory. A hash over all nodes is made only when
// something else asks (a folder met again after its run, addChild).
//
// Sizes live in arrays beside the nodes: a file's own size as it is added,
// then, on the first ask, every folder's total summed in one backward walk
// (a parent always comes before its children). Modification times, where
// the tree keeps them, are made the same way: a folder's is its newest.
class MirrorTree {
public:
    using NodeId = uint32_t;
    static constexpr NodeId kNone = UINT32_MAX;
    static constexpr NodeId kRoot = 0;

    enum class Picture : uint8_t { Mirror = 1, Folder = 2, File = 3 };

    // A tree holding only the root, keyed and named by the mirror name.
    explicit MirrorTree(std::string_view mirrorName = {});

    size_t nodeCount() const { return m_nodes.size(); }
    std::string_view text(NodeId node) const;
    Picture picture(NodeId node) const { return m_nodes[node].picture; }
    NodeId parent(NodeId node) const { return m_nodes[node].parent; }
    std::string key(NodeId node) const;

    // A file's size; a folder's or the mirror's: the total of every file
    // under it. Entries met twice count twice, as in the statistics.
    int64_t size(NodeId node) const;
    // The number of files under a folder or the mirror; 1 for a file.
    uint32_t fileCount(NodeId node) const;

    // A file's modification time (nanoseconds since 1970); a folder's or the
    // mirror's: the newest of the files under it. kNoTime where none is
    // known, and everywhere in a tree that keeps no times.
    int64_t modified(NodeId node) const;
    bool hasTimes() const { return !m_times.empty(); }
    // From now on every node has a time, kNoTime until it is set.
    void keepTimes();
    // A file's time, once the tree keeps times; a file met twice keeps the
    // newer one.
    void setModified(NodeId file, int64_t time);

    // What siblings are ordered by. By name folders come first, then files;
    // by size and by modification time folders and files are mixed (a node
    // without a time is the oldest); by file count folders come first and
    // files keep their name order. Ties keep the name order.
    enum class ChildOrder : uint8_t { Name, Size, Files, Modified };
    void setChildOrder(ChildOrder order, bool descending);

    // Children in the order shown (see above).
    size_t childCount(NodeId node) const;
    NodeId child(NodeId node, size_t row) const;
    // The position of a node among its parent's children, in that order.
    size_t row(NodeId node) const;

    // The collation the children are ordered by; the user's locale's unless
    // set here, before the first child is asked for.
    void setCollator(const QCollator& collator);

    // The node with that key, or kNone. Files and folders stored alike are
    // told apart by the original path of the entry ("folder/name", UTF-8)
    // when it is given; else the first of them is found.
    NodeId find(std::string_view key, std::string_view original = {}) const;

    // The child of parent with that text, or kNone. Goes through the
    // parent's children unless the hash over all nodes is up to date.
    NodeId findChild(NodeId parent, std::string_view text) const;

    // Adds a child unless one with that text exists; returns the node either way.
    NodeId addChild(NodeId parent, std::string_view text, Picture picture);

    // Adds the nodes of one entry path (":\folder\...\name") and the file's size.
    // Returns the file's node. With the path the file system gave it
    // ("folder/name", UTF-8), each part that lost characters in the code page
    // is a node of its own original: "Привет" and "Пока", both stored as
    // "??????", are two folders, and neither is a folder named "??????".
    NodeId addEntryPath(std::string_view path, int64_t size = 0, std::string_view original = {});

    // The name a node had on the file system (UTF-8) where its text lost
    // characters in the code page, or nullptr.
    const std::string* originalName(NodeId node) const;
    size_t originalNameCount() const { return m_originalNames.size(); }

private:
    struct Node {
        uint32_t textOffset;
        uint32_t textLength;
        NodeId parent;
        uint32_t row;
        uint32_t childCount;
        Picture picture;
        bool childrenInOrder;  // rows are the shown order
    };

    // Open addressing over uint64 slots: hash << 32 | node. The root is never
    // in a table, so 0 marks a free slot.
    static constexpr uint64_t kFreeSlot = 0;
    // The node of that parent and text; unless anyOriginal, also of that
    // original name (empty for a node without one).
    template<class Slots>
    NodeId lookUp(const Slots& slots, uint32_t hash, NodeId parent, std::string_view text,
                  std::string_view original = {}, bool anyOriginal = false) const;
    // find below node for a tree with originals: parts stored alike may be
    // different folders, so each child of a part's text is tried in turn (of
    // those, with the original's parts, only the one of that original).
    NodeId findBelow(NodeId node, std::string_view rest, const std::vector<std::string_view>& originalParts,
                     size_t depth) const;
    // addEntryPath for a path with an original: every part looked up in the hash.
    NodeId addOriginalEntryPath(std::string_view path, int64_t size, std::string_view original);
    template<class Slots>
    static void insert(Slots& slots, uint64_t entry);
    template<class Slots>
    static void grow(Slots& slots);

    static uint32_t hashOf(NodeId parent, std::string_view text);
    NodeId appendNode(NodeId parent, std::string_view text, Picture picture);
    void addFileSize(NodeId file, int64_t size);
    // Turns the files' own sizes and counts into totals, once.
    void sumSizes() const;
    // Brings the hash over all nodes up to date.
    void indexAll() const;

    LargeArray<char> m_texts;
    // Mutable for the rows only: a folder's children are put in order when
    // first asked for.
    mutable LargeArray<Node> m_nodes;
    mutable LargeArray<uint64_t> m_table;  // every node below m_indexed
    mutable size_t m_indexed = 1;

    // Children by parent in one array, made on first use after nodes were
    // added, so child(node, row) is a direct lookup.
    void indexChildren() const;
    mutable LargeArray<NodeId> m_children;
    mutable LargeArray<uint32_t> m_childStart;

    // Puts the node's children in the shown order, once.
    void orderChildren(NodeId node) const;
    mutable std::optional<QCollator> m_collator;
    ChildOrder m_order = ChildOrder::Name;
    bool m_descending = false;

    // Beside m_nodes: own sizes and counts (1 for a file) until summed, then
    // totals, which a node added later adds itself to.
    mutable LargeArray<int64_t> m_sizes;
    mutable LargeArray<uint32_t> m_fileCounts;
    mutable bool m_summed = false;
    // Beside m_nodes when the tree keeps times: files' own, then, once
    // rolled up, every folder's newest.
    mutable LargeArray<int64_t> m_times;
    mutable bool m_timesRolledUp = false;
    void rollUpTimes() const;

    // The root and the folders of the last entry path added, by depth:
    // where each folder's name ends in that path (its "\"), and, while all
    // its children are known, their set.
    struct PathFolder {
        NodeId node;
        size_t end;
        bool complete;
        std::vector<uint64_t> children;  // slots as in m_table
    };
    // The child of a folder on the path with that text, added when missing.
    NodeId childOnPath(PathFolder& folder, std::string_view text, Picture picture, bool& added);
    // The same for a file of that original name (empty for one that kept its name).
    NodeId childWithOriginal(PathFolder& folder, std::string_view text, std::string_view own);
    // Puts the folders of path on the path, looking up only those it does not
    // share with the last one; returns the file's folder and where its name starts.
    PathFolder& walkToFolderOf(std::string_view path, size_t& nameAt);
    // Kept from one path with an original to the next.
    std::vector<std::string_view> m_scratchParts, m_scratchOriginalParts;
    std::string m_scratchRecorded;
    std::unordered_map<NodeId, std::string> m_originalNames;
    std::string m_previousPath;
    std::vector<PathFolder> m_path;  // [0] is the root
    size_t m_pathDepth = 1;  // entries of m_path in use
};

// Whether a tree is built with the modification times the store beside
// the catalogue holds for the mirror's section, read once as the tree is
// built. A section the store holds none for gives a tree without times.
enum class TreeTimes : uint8_t { Leave, Read };

// Builds the tree of one mirror from a catalogue: the lines after the header
// "<" & name & ">" up to the end line, the next header (first-field test) or
// the end of the file. Lines with nothing in them are passed over.
// A catalogue that cannot be read gives an Error. With names (the mirror's
// original names, restarted), nodes get their original names; unmet (when
// given) counts originals the section did not hold, and names.malformed()
// those found damaged.
Expected<MirrorTree> BuildMirrorTree(const std::filesystem::path& catalogue, std::string_view mirrorName,
                                     MirrorNames& names, size_t* unmet = nullptr,
                                     TreeTimes times = TreeTimes::Leave);
// The same with the names as a list; unmet counts the damaged ones too.
Expected<MirrorTree> BuildMirrorTree(const std::filesystem::path& catalogue, std::string_view mirrorName,
                                     const OriginalNames* originals = nullptr, size_t* unmet = nullptr,
                                     TreeTimes times = TreeTimes::Leave);

}  // namespace vdx
