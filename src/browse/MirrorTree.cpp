#include "browse/MirrorTree.h"

#include "catalogue/CatalogueFormat.h"
#include "text/LineBlock.h"
#include "text/LineReader.h"

#include <algorithm>
#include <cstring>

namespace vdx {

MirrorTree::MirrorTree(std::string_view mirrorName)
{
    m_texts.append(mirrorName.data(), mirrorName.size());
    m_nodes.push_back({0, uint32_t(mirrorName.size()), kNone, 0, 0, Picture::Mirror});
    m_table.resizeZeroed(1024);
}

std::string_view MirrorTree::text(NodeId node) const
{
    const Node& n = m_nodes[node];
    return std::string_view(m_texts.data() + n.textOffset, n.textLength);
}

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
    m_childStart.resizeZeroed(m_nodes.size() + 1);
    for (NodeId node = 1; node < m_nodes.size(); ++node)
        ++m_childStart[m_nodes[node].parent + 1];
    for (size_t i = 1; i < m_childStart.size(); ++i)
        m_childStart[i] += m_childStart[i - 1];
    m_children.clear();
    m_children.resizeZeroed(m_nodes.size() - 1);
    for (NodeId node = 1; node < m_nodes.size(); ++node)
        m_children[m_childStart[m_nodes[node].parent] + m_nodes[node].row] = node;
}

MirrorTree::NodeId MirrorTree::child(NodeId node, size_t wantedRow) const
{
    if (wantedRow >= m_nodes[node].childCount)
        return kNone;
    if (m_childStart.size() != m_nodes.size() + 1)
        indexChildren();
    return m_children[m_childStart[node] + wantedRow];
}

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

// A slot holds the key's hash in its upper half and the node in its lower
// half, so most slots are told apart without touching the node.
bool MirrorTree::slotHolds(uint64_t slot, uint32_t hash, NodeId parent, std::string_view wanted) const
{
    if (uint32_t(slot >> 32) != hash)
        return false;
    const NodeId at = NodeId(slot);
    return m_nodes[at].parent == parent && text(at) == wanted;
}

MirrorTree::NodeId MirrorTree::findChild(NodeId parent, std::string_view wanted) const
{
    const uint32_t hash = hashOf(parent, wanted);
    const size_t mask = m_table.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const uint64_t entry = m_table[slot];
        if (entry == kFreeSlot)
            return kNone;
        if (slotHolds(entry, hash, parent, wanted))
            return NodeId(entry);
    }
}

void MirrorTree::growTable()
{
    LargeArray<uint64_t> bigger;
    bigger.resizeZeroed(m_table.size() * 2);  // zero: every slot free
    const size_t mask = bigger.size() - 1;
    for (size_t i = 0; i < m_table.size(); ++i) {
        const uint64_t entry = m_table[i];
        if (entry == kFreeSlot)
            continue;
        size_t slot = uint32_t(entry >> 32) & mask;
        while (bigger[slot] != kFreeSlot)
            slot = (slot + 1) & mask;
        bigger[slot] = entry;
    }
    m_table.swap(bigger);
}

MirrorTree::NodeId MirrorTree::addChild(NodeId parent, std::string_view childText, Picture picture)
{
    const uint32_t hash = hashOf(parent, childText);
    size_t mask = m_table.size() - 1;
    size_t slot = hash & mask;
    for (; m_table[slot] != kFreeSlot; slot = (slot + 1) & mask)
        if (slotHolds(m_table[slot], hash, parent, childText))
            return NodeId(m_table[slot]);
    if ((m_nodes.size() + 1) * 2 > m_table.size()) {
        growTable();
        mask = m_table.size() - 1;
        for (slot = hash & mask; m_table[slot] != kFreeSlot; slot = (slot + 1) & mask) {
        }
    }

    NodeId node = NodeId(m_nodes.size());
    uint32_t row = m_nodes[parent].childCount++;
    m_nodes.push_back({uint32_t(m_texts.size()), uint32_t(childText.size()), parent, row, 0, picture});
    m_texts.append(childText.data(), childText.size());
    m_childStart.clear();
    m_table[slot] = (uint64_t(hash) << 32) | node;
    return node;
}

MirrorTree::NodeId MirrorTree::find(std::string_view wanted) const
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
    NodeId at = kRoot;
    for (;;) {
        size_t end = rest.find('\\');
        at = findChild(at, rest.substr(0, end));
        if (at == kNone || end == std::string_view::npos)
            return at;
        rest.remove_prefix(end + 1);
    }
}

namespace {

size_t CommonPrefixLength(std::string_view a, std::string_view b)
{
    const size_t shorter = std::min(a.size(), b.size());
    size_t i = 0;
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

} // namespace

void MirrorTree::addEntryPath(std::string_view path)
{
    // Entries come folder by folder, so most share their first folders with
    // the entry before: a folder whose closing "\" lies inside the bytes both
    // paths share is the same node, and only the folders after it are
    // looked up.
    const size_t shared = CommonPrefixLength(path, m_previousPath);
    size_t depth = 0;
    while (depth < m_previousEnds.size() && m_previousEnds[depth] < shared)
        ++depth;
    m_previousEnds.resize(depth);
    m_previousFolders.resize(depth);
    m_previousPath.assign(path);

    NodeId at = depth > 0 ? m_previousFolders.back() : kRoot;
    size_t start = 0;
    if (depth > 0) {
        start = m_previousEnds.back() + 1;
    } else {
        const size_t firstSep = path.find('\\');
        if (firstSep == std::string_view::npos) {
            // No "\" at all: the whole path is a file under the root.
            addChild(kRoot, path, Picture::File);
            return;
        }
        start = firstSep + 1;  // part 0 is the drive's ":"
    }
    for (;;) {
        const size_t end = path.find('\\', start);
        if (end == std::string_view::npos)
            break;
        at = addChild(at, path.substr(start, end - start), Picture::Folder);
        m_previousEnds.push_back(end);
        m_previousFolders.push_back(at);
        start = end + 1;
    }
    addChild(at, path.substr(start), Picture::File);
}

Expected<MirrorTree> BuildMirrorTree(const std::filesystem::path& catalogue, std::string_view mirrorName)
{
    MirrorTree tree(mirrorName);
    LineReader reader;
    if (MaybeError error = reader.open(catalogue))
        return *error;
    const std::string header = HeaderOf(mirrorName);
    std::string_view block;
    size_t from = 0;
    bool found = false;
    // Only a line that begins with "<" can be the header.
    while (!found && reader.nextBlock(block)) {
        for (size_t at = 0; (at = NextLineBeginningWith(block, at, '<')) < block.size();) {
            const size_t end = LineEndIn(block, at);
            from = NextLineStart(block, end);
            if (block.substr(at, end - at) == header) {
                found = true;
                break;
            }
            at = from;
        }
    }
    // The mirror's entries run to the end line, the next header or the end.
    for (bool reading = found; reading;) {
        while (from < block.size()) {
            const size_t end = LineEndIn(block, from);
            const std::string_view line = block.substr(from, end - from);
            from = NextLineStart(block, end);
            if (line == kEndLine) {
                reading = false;
                break;
            }
            if (line.empty())
                continue;
            const std::string_view path = FirstField(line);
            if (PassesWholeLineTest(path)) {
                reading = false;  // the next mirror begins here
                break;
            }
            tree.addEntryPath(path);
        }
        if (reading) {
            reading = reader.nextBlock(block);
            from = 0;
        }
    }
    if (reader.error())
        return *reader.error();
    return tree;
}

} // namespace vdx
