// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "browse/MirrorTree.h"

#include "catalogue/CatalogueFormat.h"
#include "catalogue/MirrorNameOrder.h"
#include "catalogue/SectionTimes.h"
#include "io/LineBlock.h"
#include "io/LineReader.h"
#include "reports/CatalogueInfo.h"
#include "scan/RecordedName.h"

#include <QLocale>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace vdx {

// Turns one mirror's catalogue section into a tree of folders and files held in parallel arrays,
// indexed by node number. BuildMirrorTree reads the section's lines and passes each entry to
// addEntryPath, which walks or creates its folders, adds the file and its size. appendNode creates
// the nodes below the root and puts a parent before its children, so totals and newest times can
// be made in one backward pass. Row order, the child index, totals and the hash over all nodes are
// made when first asked for, so const calls change shared state, and additions must mark or update
// what they outdate.
MirrorTree::MirrorTree(std::string_view mirrorName)
{
    m_texts.append(mirrorName.data(), mirrorName.size());
    m_nodes.push_back({0, uint32_t(mirrorName.size()), kNone, 0, 0, Picture::Mirror, false});
    m_sizes.push_back(0);
    m_fileCounts.push_back(0);
    // The root has no children yet, so its empty set already counts as complete. Its end of 0 is
    // never compared, since walkToFolderOf tests depths from 1 on.
    m_path.push_back({kRoot, 0, true, std::vector<uint64_t>(16, kFreeSlot)});
    // Zeroed slots are free slots, and the size must be a power of two because lookUp and insert
    // use size - 1 as a bit mask.
    m_table.resizeZeroed(1024);
}

std::string_view MirrorTree::text(NodeId node) const
{
    const Node& n = m_nodes[node];
    return std::string_view(m_texts.data() + n.textOffset, n.textLength);
}

// Climbs to the root collecting nodes, then joins their texts from the root down: root "M", folder
// "a" and file "b" give "M\a\b".
std::string MirrorTree::key(NodeId node) const
{
    std::vector<NodeId> chain;
    for (NodeId at = node; at != kNone; at = m_nodes[at].parent)
        chain.push_back(at);
    std::string result;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (it != chain.rbegin())
            result.push_back('\\');
        result.append(text(*it));
    }
    return result;
}

size_t MirrorTree::childCount(NodeId node) const
{
    return m_nodes[node].childCount;
}

void MirrorTree::indexChildren() const
{
    // Counting sort of the nodes by parent; rows are already in order.
    m_childStart.clear();
    // One element more than there are nodes, so that a node's children end where the next node's
    // begin. The same size serves elsewhere as the sign that the index is current.
    m_childStart.resizeZeroed(m_nodes.size() + 1);
    for (NodeId node = 1; node < m_nodes.size(); ++node)
        ++m_childStart[m_nodes[node].parent + 1];
    // Running totals turn counts into starts. With nodes 1 and 3 under the root and node 2 under
    // node 1, the counts 0 2 1 0 0 become 0 2 3 3 3, and the children array becomes 1 3 2.
    for (size_t i = 1; i < m_childStart.size(); ++i)
        m_childStart[i] += m_childStart[i - 1];
    m_children.clear();
    m_children.resizeZeroed(m_nodes.size() - 1);
    for (NodeId node = 1; node < m_nodes.size(); ++node)
        m_children[m_childStart[m_nodes[node].parent] + m_nodes[node].row] = node;
}

void MirrorTree::setCollator(const QCollator& collator)
{
    m_collator = collator;
}

// Nothing is sorted here. Clearing the flags makes orderChildren sort a folder again when its rows
// are next asked for; the old rows remain valid positions until then.
void MirrorTree::setChildOrder(ChildOrder order, bool descending)
{
    if (order == m_order && descending == m_descending)
        return;
    m_order = order;
    m_descending = descending;
    for (size_t node = 0; node < m_nodes.size(); ++node)
        m_nodes[node].childrenInOrder = false;
}

// By the time the walk reaches a node, all its descendants have been added to it, so passing its
// sum to the parent once is enough. The flag matters: a second pass would count the totals again.
void MirrorTree::sumSizes() const
{
    if (m_summed)
        return;
    for (size_t node = m_nodes.size() - 1; node > 0; --node) {
        const NodeId parentNode = m_nodes[node].parent;
        m_sizes[parentNode] += m_sizes[node];
        m_fileCounts[parentNode] += m_fileCounts[node];
    }
    m_summed = true;
}

int64_t MirrorTree::size(NodeId node) const
{
    sumSizes();
    return m_sizes[node];
}

uint32_t MirrorTree::fileCount(NodeId node) const
{
    sumSizes();
    return m_fileCounts[node];
}

void MirrorTree::keepTimes()
{
    // An empty array means that the tree keeps no times. This works as a flag because the root
    // always exists, so the array has at least one element once times are kept.
    if (!m_times.empty())
        return;
    m_times.reserve(m_nodes.size());
    for (size_t node = 0; node < m_nodes.size(); ++node)
        m_times.push_back(kNoTime);
}

void MirrorTree::setModified(NodeId file, int64_t time)
{
    if (m_times.empty() || time <= m_times[file])
        return;
    m_times[file] = time;
    // Folders already rolled up take the newer time in at once.
    if (m_timesRolledUp)
        for (NodeId at = m_nodes[file].parent; at != kNone && m_times[at] < time; at = m_nodes[at].parent)
            m_times[at] = time;
}

void MirrorTree::rollUpTimes() const
{
    if (m_timesRolledUp || m_times.empty())
        return;
    for (size_t node = m_nodes.size() - 1; node > 0; --node) {
        int64_t& parentTime = m_times[m_nodes[node].parent];
        parentTime = std::max(parentTime, m_times[node]);
    }
    m_timesRolledUp = true;
}

int64_t MirrorTree::modified(NodeId node) const
{
    if (m_times.empty())
        return kNoTime;
    rollUpTimes();
    return m_times[node];
}

// Adds to what the file already has, so a repeated entry counts again. Before the totals are made
// the file alone is changed; afterwards each ancestor must take the size too, because sumSizes
// will not run again.
void MirrorTree::addFileSize(NodeId file, int64_t size)
{
    if (!m_summed) {
        m_sizes[file] += size;
        return;
    }
    for (NodeId at = file; at != kNone; at = m_nodes[at].parent)
        m_sizes[at] += size;
}

// Sorts the node's slice of m_children in place: folders and files are split, each group is put in
// name order, and then any other order is laid over that with a stable sort. The resulting
// positions are written back as rows.
void MirrorTree::orderChildren(NodeId node) const
{
    if (m_nodes[node].childrenInOrder)
        return;
    // appendNode empties m_childStart, so a size that does not fit means nodes were added since
    // the index was made.
    if (m_childStart.size() != m_nodes.size() + 1)
        indexChildren();
    NodeId* const first = m_children.data() + m_childStart[node];
    NodeId* const last = first + m_nodes[node].childCount;
    NodeId* const files = std::stable_partition(
        first, last, [this](NodeId child) { return m_nodes[child].picture == Picture::Folder; });
    if (!m_collator)
        m_collator = MirrorNameCollator(QLocale());
    std::vector<std::string_view> names;
    std::vector<NodeId> group;
    for (auto [from, to] : {std::pair(first, files), std::pair(files, last)}) {
        if (to - from < 2)
            continue;
        // The copy is needed because the loop below overwrites the slice while still reading the
        // old order. order[i] is the place in the group of the child that goes to position i.
        group.assign(from, to);
        names.clear();
        for (NodeId child : group)
            names.push_back(text(child));
        const std::vector<uint32_t> order = MirrorNameOrderOf(names, *m_collator);
        for (size_t i = 0; i < order.size(); ++i)
            from[i] = group[order[i]];
    }
    // Each group is reversed by itself, so folders stay ahead of files in a descending name order
    // too.
    if (m_descending && m_order == ChildOrder::Name) {
        std::reverse(first, files);
        std::reverse(files, last);
    }
    if (m_order != ChildOrder::Name) {
        // keyOf reads the arrays directly, so totals and newest times must be ready before the
        // sort compares anything.
        sumSizes();
        rollUpTimes();
        auto keyOf = [this](NodeId at) {
            switch (m_order) {
            case ChildOrder::Size:
                return m_sizes[at];
            case ChildOrder::Modified:
                return m_times.empty() ? kNoTime : m_times[at];
            default:
                return int64_t(m_fileCounts[at]);
            }
        };
        // Only file counts leave the files in their name order.
        NodeId* const to = m_order == ChildOrder::Files ? files : last;
        // Descending uses a reversed comparison rather than a reversal afterwards, which would
        // also turn round the name order of equal keys.
        if (m_descending)
            std::stable_sort(first, to, [&](NodeId a, NodeId b) { return keyOf(a) > keyOf(b); });
        else
            std::stable_sort(first, to, [&](NodeId a, NodeId b) { return keyOf(a) < keyOf(b); });
    }
    // Rows stay a permutation of 0 to childCount - 1. indexChildren relies on that to fill each
    // position once, and appendNode to give the next child the row childCount.
    for (NodeId* at = first; at != last; ++at)
        m_nodes[*at].row = uint32_t(at - first);
    m_nodes[node].childrenInOrder = true;
}

// A row past the end gives kNone without causing a sort.
MirrorTree::NodeId MirrorTree::child(NodeId node, size_t wantedRow) const
{
    if (wantedRow >= m_nodes[node].childCount)
        return kNone;
    orderChildren(node);
    return m_children[m_childStart[node] + wantedRow];
}

// Asking for a node's row sorts its siblings if they are not yet in order. The root has no parent
// and keeps row 0.
size_t MirrorTree::row(NodeId node) const
{
    const NodeId parentNode = m_nodes[node].parent;
    if (parentNode != kNone)
        orderChildren(parentNode);
    return m_nodes[node].row;
}

// The parent is part of the seed, so the same text under two folders normally lands in different
// slots. The length is too, which sets apart texts whose last bytes differ just by trailing zeros
// in the padded tail.
uint32_t MirrorTree::hashOf(NodeId parent, std::string_view text)
{
    // Eight bytes at a time, mixed as splitmix64 does.
    uint64_t hash = 0x9E3779B97F4A7C15ull ^ (uint64_t(parent) << 32) ^ text.size();
    const char* at = text.data();
    size_t left = text.size();
    for (; left >= 8; at += 8, left -= 8) {
        uint64_t word = 0;
        std::memcpy(&word, at, 8);
        hash = (hash ^ word) * 0xBF58476D1CE4E5B9ull;
        hash ^= hash >> 31;
    }
    uint64_t tail = 0;
    for (size_t i = 0; i < left; ++i)
        tail |= uint64_t(static_cast<unsigned char>(at[i])) << (8 * i);
    hash = (hash ^ tail) * 0x94D049BB133111EBull;
    hash ^= hash >> 29;
    hash *= 0xBF58476D1CE4E5B9ull;
    return uint32_t(hash ^ (hash >> 32));
}

namespace {

// The parts of text between separators (one when it has none).
void SplitParts(std::string_view text, char separator, std::vector<std::string_view>& parts)
{
    for (size_t start = 0;;) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            return;
        start = end + 1;
    }
}

void ResetZeroed(std::vector<uint64_t>& slots, size_t size)
{
    slots.assign(size, 0);
}

void ResetZeroed(LargeArray<uint64_t>& slots, size_t size)
{
    LargeArray<uint64_t> fresh;
    fresh.resizeZeroed(size);  // a new mapping: zero, and touched only where used
    slots.swap(fresh);
}

}  // namespace

// Most slots are told apart by their hash half without touching the node.
template<class Slots>
MirrorTree::NodeId MirrorTree::lookUp(const Slots& slots, uint32_t hash, NodeId parent,
                                      std::string_view wanted, std::string_view original,
                                      bool anyOriginal) const
{
    const size_t mask = slots.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const uint64_t entry = slots[slot];
        if (entry == kFreeSlot)
            return kNone;
        const NodeId at = NodeId(entry);
        if (uint32_t(entry >> 32) != hash || m_nodes[at].parent != parent || text(at) != wanted)
            continue;
        if (anyOriginal || m_originalNames.empty())
            return at;
        const std::string* own = originalName(at);
        if (own ? *own == original : original.empty())
            return at;
    }
}

template<class Slots>
void MirrorTree::insert(Slots& slots, uint64_t entry)
{
    const size_t mask = slots.size() - 1;
    size_t slot = uint32_t(entry >> 32) & mask;
    while (slots[slot] != kFreeSlot)
        slot = (slot + 1) & mask;
    slots[slot] = entry;
}

template<class Slots>
void MirrorTree::grow(Slots& slots)
{
    Slots old;
    std::swap(old, slots);
    ResetZeroed(slots, old.size() * 2);
    for (size_t i = 0; i < old.size(); ++i)
        if (old[i] != kFreeSlot)
            insert(slots, old[i]);
}

// Adds a node without looking for an existing one, so callers look first. Node numbers grow by
// one, which keeps a parent's number below its children's; the backward passes depend on this. The
// hash tables are left to the caller or to indexAll.
MirrorTree::NodeId MirrorTree::appendNode(NodeId parent, std::string_view childText, Picture picture)
{
    const NodeId node = NodeId(m_nodes.size());
    const uint32_t row = m_nodes[parent].childCount++;
    m_nodes[parent].childrenInOrder = false;
    // The text's offset is the block's size before the append, so the node has to be recorded
    // before its text is added.
    m_nodes.push_back({uint32_t(m_texts.size()), uint32_t(childText.size()), parent, row, 0, picture, false});
    m_texts.append(childText.data(), childText.size());
    m_sizes.push_back(0);
    m_fileCounts.push_back(picture == Picture::File ? 1 : 0);
    if (!m_times.empty())
        m_times.push_back(kNoTime);
    // Totals already summed take the new file in at once.
    if (m_summed && picture == Picture::File)
        for (NodeId at = parent; at != kNone; at = m_nodes[at].parent)
            ++m_fileCounts[at];
    // The index no longer covers all nodes. Emptying it is cheaper than updating it for each
    // addition, and findChild and findBelow rebuild it when they see the size.
    m_childStart.clear();
    return node;
}

// Catches up from the first node not yet hashed, so repeated calls cost no more than the nodes
// added between them.
void MirrorTree::indexAll() const
{
    if (m_indexed == m_nodes.size())
        return;
    // Keeps at least half the slots free. With 513 nodes, 1026 exceeds 1024, so the table becomes
    // 2048 and all nodes except the root are inserted again.
    if (m_nodes.size() * 2 > m_table.size()) {
        size_t size = 1024;
        while (size < m_nodes.size() * 2)
            size *= 2;
        ResetZeroed(m_table, size);
        m_indexed = 1;
    }
    for (NodeId node = NodeId(m_indexed); node < m_nodes.size(); ++node)
        insert(m_table, (uint64_t(hashOf(m_nodes[node].parent, text(node))) << 32) | node);
    m_indexed = m_nodes.size();
}

MirrorTree::NodeId MirrorTree::findChild(NodeId parent, std::string_view wanted) const
{
    if (m_indexed > 1)
        indexAll();  // the hash is in use: keep it so
    // A tree with just the root comes here as well and gets kNone from the empty table.
    if (m_indexed == m_nodes.size())
        return lookUp(m_table, hashOf(parent, wanted), parent, wanted, {}, true);
    // In whatever order the children stand: a lookup never sorts.
    if (m_childStart.size() != m_nodes.size() + 1)
        indexChildren();
    const NodeId* const first = m_children.data() + m_childStart[parent];
    const NodeId* const last = first + m_nodes[parent].childCount;
    const NodeId* const found = std::find_if(first, last, [&](NodeId at) { return text(at) == wanted; });
    return found == last ? kNone : *found;
}

// The lookup passes no original, so a child that has an original name is not taken for this one: a
// plain node with the same text is added beside it. An existing node keeps its picture, whatever
// is passed.
MirrorTree::NodeId MirrorTree::addChild(NodeId parent, std::string_view childText, Picture picture)
{
    indexAll();
    const NodeId existing = lookUp(m_table, hashOf(parent, childText), parent, childText);
    if (existing != kNone)
        return existing;
    // The parent's set, if it is on the path, no longer holds every child.
    for (size_t depth = 0; depth < m_pathDepth; ++depth)
        if (m_path[depth].node == parent)
            m_path[depth].complete = false;
    return appendNode(parent, childText, picture);
}

MirrorTree::NodeId MirrorTree::childOnPath(PathFolder& folder, std::string_view childText, Picture picture,
                                           bool& added)
{
    added = false;
    // The folder has children from before this run, so its own set cannot prove that one is
    // missing. The hash over all nodes has to answer.
    if (!folder.complete) {
        indexAll();
        const NodeId existing = lookUp(m_table, hashOf(folder.node, childText), folder.node, childText);
        if (existing != kNone)
            return existing;
        added = true;
        return appendNode(folder.node, childText, picture);
    }
    const uint32_t hash = hashOf(folder.node, childText);
    const NodeId existing = lookUp(folder.children, hash, folder.node, childText);
    if (existing != kNone)
        return existing;
    // Room is made before the append, counting the new child. 16 slots hold 8 children; for the
    // ninth, 9 * 2 exceeds 16 and the set grows to 32.
    if ((m_nodes[folder.node].childCount + 1) * 2 > folder.children.size())
        grow(folder.children);
    const NodeId node = appendNode(folder.node, childText, picture);
    insert(folder.children, (uint64_t(hash) << 32) | node);
    added = true;
    return node;
}

// Strips the root's text, then goes down part by part. What follows the root must be empty or
// begin with "\", so with root "M" the key "Mx\a" is not found.
MirrorTree::NodeId MirrorTree::find(std::string_view wanted, std::string_view original) const
{
    std::string_view rootText = text(kRoot);
    if (wanted.substr(0, rootText.size()) != rootText)
        return kNone;
    std::string_view rest = wanted.substr(rootText.size());
    if (rest.empty())
        return kRoot;
    if (rest.front() != '\\')
        return kNone;
    rest.remove_prefix(1);
    if (!m_originalNames.empty()) {
        std::vector<std::string_view> originalParts;
        if (!original.empty())
            SplitParts(original, '/', originalParts);
        // An original of another shape than the key tells nothing.
        if (originalParts.size() != size_t(std::count(rest.begin(), rest.end(), '\\')) + 1)
            originalParts.clear();
        return findBelow(kRoot, rest, originalParts, 0);
    }
    // Without original names a parent has at most one child of a given text, so a plain walk
    // suffices and nothing has to be tried twice.
    NodeId at = kRoot;
    for (;;) {
        size_t end = rest.find('\\');
        at = findChild(at, rest.substr(0, end));
        if (at == kNone || end == std::string_view::npos)
            return at;
        rest.remove_prefix(end + 1);
    }
}

MirrorTree::NodeId MirrorTree::findBelow(NodeId node, std::string_view rest,
                                         const std::vector<std::string_view>& originalParts,
                                         size_t depth) const
{
    const size_t end = rest.find('\\');
    const std::string_view part = rest.substr(0, end);
    // As the entry was added: a part that lost characters is the node of its
    // original, one that did not a node without one.
    std::string recorded;
    const bool byOriginal = depth < originalParts.size();
    const bool lost = byOriginal && AppendRecordedName(originalParts[depth], recorded);
    if (m_childStart.size() != m_nodes.size() + 1)
        indexChildren();
    const uint32_t first = m_childStart[node];
    for (uint32_t at = first; at < first + m_nodes[node].childCount; ++at) {
        const NodeId child = m_children[at];
        if (text(child) != part)
            continue;
        if (byOriginal) {
            const std::string* childOriginal = originalName(child);
            if (lost ? !childOriginal || *childOriginal != originalParts[depth] : childOriginal != nullptr)
                continue;
        }
        const NodeId found = end == std::string_view::npos
            ? child
            : findBelow(child, rest.substr(end + 1), originalParts, depth + 1);
        if (found != kNone)
            return found;
    }
    return kNone;
}

namespace {

size_t CommonPrefixLength(std::string_view a, std::string_view b)
{
    const size_t shorter = std::min(a.size(), b.size());
    size_t i = 0;
    // Compares eight bytes at a time. If the third byte is the first to differ, the lowest set bit
    // of x ^ y is among bits 16 to 23, and dividing by 8 gives 2.
    while (i + 8 <= shorter) {
        uint64_t x = 0;
        uint64_t y = 0;
        std::memcpy(&x, a.data() + i, 8);
        std::memcpy(&y, b.data() + i, 8);
        if (x != y)
            return i + size_t(__builtin_ctzll(x ^ y) / 8);  // little-endian: lowest byte first
        i += 8;
    }
    while (i < shorter && a[i] == b[i])
        ++i;
    return i;
}

}  // namespace

// An original is used when the path has a "\"; otherwise the entry is added by its stored text
// alone. The size is added even if the file already existed.
MirrorTree::NodeId MirrorTree::addEntryPath(std::string_view path, int64_t size, std::string_view original)
{
    if (!original.empty() && path.find('\\') != std::string_view::npos)
        return addOriginalEntryPath(path, size, original);
    size_t nameAt = 0;
    PathFolder& folder = walkToFolderOf(path, nameAt);
    bool added = false;
    const NodeId file = childOnPath(folder, path.substr(nameAt), Picture::File, added);
    addFileSize(file, size);
    return file;
}

MirrorTree::PathFolder& MirrorTree::walkToFolderOf(std::string_view path, size_t& nameAt)
{
    // A folder whose closing "\\" lies inside the bytes this path shares with
    // the last one is the same node: only the folders after it are looked up.
    const size_t shared = CommonPrefixLength(path, m_previousPath);
    size_t depth = 1;
    // After ":\a\b\x", the path ":\a\c\y" shares 4 bytes. Folder "a" ends at 3 and is kept, "b"
    // ends at 5 and is dropped, so the walk goes on at byte 4 with "c". Testing for end <= shared
    // would wrongly keep a folder whose "\" is not shared.
    while (depth < m_pathDepth && m_path[depth].end < shared)
        ++depth;
    m_pathDepth = depth;  // the folders after those leave the path, and their sets
    m_previousPath.assign(path);

    size_t start = 0;
    if (depth > 1) {
        start = m_path[depth - 1].end + 1;
    } else {
        const size_t firstSep = path.find('\\');
        if (firstSep == std::string_view::npos) {
            // No "\\" at all: the whole path is a file under the root.
            nameAt = 0;
            return m_path[0];
        }
        start = firstSep + 1;  // part 0 is the drive's ":"
    }
    for (;;) {
        const size_t end = path.find('\\', start);
        if (end == std::string_view::npos)
            break;
        bool added = false;
        const NodeId folder =
            childOnPath(m_path[depth - 1], path.substr(start, end - start), Picture::Folder, added);
        if (m_path.size() <= depth)
            m_path.emplace_back();
        // Taken after emplace_back, which can move the elements and leave earlier references
        // dangling.
        PathFolder& level = m_path[depth];
        level.node = folder;
        level.end = end;
        // A folder made just now gets all its children while on the path; one
        // met again may have children from before, which only the hash knows.
        level.complete = added;
        if (added) {
            // A large set is replaced by a new small vector, since assign would hold on to its
            // memory. A folder met again skips the reset: its set is not read while complete is
            // false.
            if (level.children.size() > 64)
                std::vector<uint64_t>(16, kFreeSlot).swap(level.children);
            else
                level.children.assign(16, kFreeSlot);
        }
        m_pathDepth = ++depth;
        start = end + 1;
    }
    nameAt = start;
    return m_path[depth - 1];
}

const std::string* MirrorTree::originalName(NodeId node) const
{
    if (m_originalNames.empty())
        return nullptr;
    const auto at = m_originalNames.find(node);
    return at == m_originalNames.end() ? nullptr : &at->second;
}

MirrorTree::NodeId MirrorTree::addOriginalEntryPath(std::string_view path, int64_t size,
                                                    std::string_view original)
{
    // The stored parts after the drive's ":" and the original's, one for one.
    std::vector<std::string_view>& parts = m_scratchParts;
    std::vector<std::string_view>& originalParts = m_scratchOriginalParts;
    parts.clear();
    originalParts.clear();
    SplitParts(path.substr(path.find('\\') + 1), '\\', parts);
    SplitParts(original, '/', originalParts);
    // Parts that do not pair up cannot be matched to originals, so the entry is added without one.
    // That call passes an empty original and therefore does not come back here.
    if (parts.size() != originalParts.size())
        return addEntryPath(path, size);

    // Only parts that lost characters keep their originals; the others are
    // the catalogue's nodes.
    std::string& recorded = m_scratchRecorded;
    // Gives the original of a part that lost characters, or an empty view for one that did not.
    // The scratch string is cleared first because the name is appended to it.
    const auto ownOf = [&](size_t at) {
        recorded.clear();
        return AppendRecordedName(originalParts[at], recorded) ? originalParts[at] : std::string_view();
    };
    // The last part is the file's name and is left out. Folders on m_path are nodes without
    // originals, so a path can use them if none of its folders lost characters.
    bool foldersKeptTheirNames = true;
    for (size_t at = 0; at + 1 < parts.size() && foldersKeptTheirNames; ++at)
        foldersKeptTheirNames = ownOf(at).empty();
    if (foldersKeptTheirNames) {
        // Mostly only the file's name lost characters: its folders are
        // walked as any path's are, and their sets stay whole.
        const std::string_view own = ownOf(parts.size() - 1);
        size_t nameAt = 0;
        PathFolder& folder = walkToFolderOf(path, nameAt);
        const NodeId file = childWithOriginal(folder, path.substr(nameAt), own);
        addFileSize(file, size);
        return file;
    }

    NodeId node = kRoot;
    for (size_t at = 0; at < parts.size(); ++at) {
        const std::string_view own = ownOf(at);
        // Repeated for each part, because a node appended in the previous round must be in the
        // table before its children are looked up.
        indexAll();
        NodeId child = lookUp(m_table, hashOf(node, parts[at]), node, parts[at], own);
        if (child == kNone) {
            // The parent's set, if it is on the path, no longer holds every child.
            for (size_t depth = 0; depth < m_pathDepth; ++depth)
                if (m_path[depth].node == node)
                    m_path[depth].complete = false;
            child = appendNode(node, parts[at], at + 1 == parts.size() ? Picture::File : Picture::Folder);
            if (!own.empty())
                m_originalNames.try_emplace(child, own);
        }
        node = child;
    }
    addFileSize(node, size);
    // The next path shares no folders with this one: its parts are looked up anew.
    m_pathDepth = 1;
    m_previousPath.clear();
    return node;
}

// Works like childOnPath, but the original name takes part in the match. Files with equal text and
// different originals share a hash and sit in the same set as separate entries.
MirrorTree::NodeId MirrorTree::childWithOriginal(PathFolder& folder, std::string_view childText,
                                                 std::string_view own)
{
    const uint32_t hash = hashOf(folder.node, childText);
    if (!folder.complete)
        indexAll();
    const NodeId existing = folder.complete ? lookUp(folder.children, hash, folder.node, childText, own)
                                            : lookUp(m_table, hash, folder.node, childText, own);
    if (existing != kNone)
        return existing;
    if (folder.complete && (m_nodes[folder.node].childCount + 1) * 2 > folder.children.size())
        grow(folder.children);
    const NodeId node = appendNode(folder.node, childText, Picture::File);
    if (folder.complete)
        insert(folder.children, (uint64_t(hash) << 32) | node);
    if (!own.empty())
        m_originalNames.try_emplace(node, own);
    return node;
}

Expected<MirrorTree> BuildMirrorTree(const std::filesystem::path& catalogue, std::string_view mirrorName,
                                     const OriginalNames* originals, size_t* unmet, TreeTimes times)
{
    // A null list becomes an empty one, so the overload that does the work needs no case for it.
    MirrorNames names(originals ? *originals : OriginalNames());
    Expected<MirrorTree> tree = BuildMirrorTree(catalogue, mirrorName, names, unmet, times);
    if (unmet)
        *unmet += names.malformed();
    return tree;
}

Expected<MirrorTree> BuildMirrorTree(const std::filesystem::path& catalogue, std::string_view mirrorName,
                                     MirrorNames& names, size_t* unmet, TreeTimes times)
{
    MirrorTree tree(mirrorName);
    LineReader reader;
    if (MaybeError error = reader.open(catalogue))
        return *error;
    const std::string header = HeaderOf(mirrorName);
    std::string_view block;
    size_t from = 0;
    bool found = false;
    uint64_t headerOffset = 0;
    // Only a line that begins with "<" can be the header.
    while (!found && reader.nextBlock(block)) {
        for (size_t at = 0; (at = NextLineBeginningWith(block, at, '<')) < block.size();) {
            const size_t end = LineEndIn(block, at);
            // Once the header is found, from stays on the line after it and the block is kept, so
            // the entry loop carries on in the same block.
            from = NextLineStart(block, end);
            if (block.substr(at, end - at) == header) {
                found = true;
                // The position is taken as the end of the block: at 5000, with a block of 4096
                // bytes and the line at 100, the header begins at 1004.
                headerOffset = reader.position() - block.size() + at;
                break;
            }
            at = from;
        }
    }
    // Entry line i of the section has time i.
    std::optional<SectionTimes> stored;
    const std::vector<int64_t>* sectionTimes = nullptr;
    if (found && times == TreeTimes::Read)
        stored = SectionTimes::Open(catalogue);
    if (stored) {
        sectionTimes = &stored->of(headerOffset);
        // Times are switched on before any entry is added, and just when the section has some;
        // otherwise hasTimes stays false.
        if (!sectionTimes->empty())
            tree.keepTimes();
    }
    uint64_t lineNumber = 0;
    // The mirror's entries run to the end line, the next header or the end.
    for (bool reading = found; reading;) {
        while (from < block.size()) {
            const size_t end = LineEndIn(block, from);
            const std::string_view line = block.substr(from, end - from);
            from = NextLineStart(block, end);
            // The number is taken before empty lines are skipped, so they count too. The third
            // line after the header is 2 even if the second is empty, which keeps lines and stored
            // times in step.
            const uint64_t number = lineNumber++;
            if (line == kEndLine) {
                reading = false;
                break;
            }
            if (line.empty())
                continue;
            const EntryFields fields = SplitEntry(line);
            if (PassesWholeLineTest(fields.path)) {
                reading = false;  // the next mirror begins here
                break;
            }
            // Called once for each entry, in catalogue order, after the tests for the section's
            // end, so lines outside the section do not take names.
            const std::string* original = names.next(fields.path);
            const MirrorTree::NodeId file = tree.addEntryPath(fields.path, EntrySize(fields.size),
                                                              original ? *original : std::string_view());
            // If there are fewer times than lines, the files of the remaining lines get no time
            // from here.
            if (sectionTimes && number < sectionTimes->size())
                tree.setModified(file, (*sectionTimes)[number]);
        }
        if (reading) {
            reading = reader.nextBlock(block);
            from = 0;
        }
    }
    // The loops end alike on a read error and at the end of the file, so the error is checked here
    // before a partial tree could be returned. A header that was not found is no error: the tree
    // then holds just the root.
    if (reader.error())
        return *reader.error();
    if (unmet)
        *unmet = names.unmet();
    return tree;
}

}  // namespace vdx
