#include "browse/MirrorTree.h"

#include "catalogue/CatalogueFormat.h"
#include "text/LineReader.h"

#include <cstring>

namespace vdx {

MirrorTree::MirrorTree(std::string_view mirrorName)
{
    m_texts.assign(mirrorName);
    m_nodes.push_back({0, uint32_t(mirrorName.size()), kNone, 0, 0, Picture::Mirror});
    m_table.assign(1024, kNone);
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
    m_childStart.assign(m_nodes.size() + 1, 0);
    for (NodeId node = 1; node < m_nodes.size(); ++node)
        ++m_childStart[m_nodes[node].parent + 1];
    for (size_t i = 1; i < m_childStart.size(); ++i)
        m_childStart[i] += m_childStart[i - 1];
    m_children.assign(m_nodes.size() - 1, kNone);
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

uint64_t MirrorTree::hashOf(NodeId parent, std::string_view text) const
{
    // FNV-1a over the parent's number and the text.
    uint64_t hash = 1469598103934665603ull ^ parent;
    hash *= 1099511628211ull;
    for (unsigned char ch : text) {
        hash ^= ch;
        hash *= 1099511628211ull;
    }
    return hash;
}

MirrorTree::NodeId MirrorTree::findChild(NodeId parent, std::string_view wanted) const
{
    size_t mask = m_table.size() - 1;
    for (size_t slot = hashOf(parent, wanted) & mask;; slot = (slot + 1) & mask) {
        NodeId at = m_table[slot];
        if (at == kNone)
            return kNone;
        if (m_nodes[at].parent == parent && text(at) == wanted)
            return at;
    }
}

void MirrorTree::growTable()
{
    std::vector<NodeId> bigger(m_table.size() * 2, kNone);
    size_t mask = bigger.size() - 1;
    for (NodeId node = 1; node < m_nodes.size(); ++node) {
        size_t slot = hashOf(m_nodes[node].parent, text(node)) & mask;
        while (bigger[slot] != kNone)
            slot = (slot + 1) & mask;
        bigger[slot] = node;
    }
    m_table.swap(bigger);
}

MirrorTree::NodeId MirrorTree::addChild(NodeId parent, std::string_view childText, Picture picture)
{
    NodeId existing = findChild(parent, childText);
    if (existing != kNone)
        return existing;
    if ((m_nodes.size() + 1) * 2 > m_table.size())
        growTable();

    NodeId node = NodeId(m_nodes.size());
    uint32_t row = m_nodes[parent].childCount++;
    m_nodes.push_back({uint32_t(m_texts.size()), uint32_t(childText.size()), parent, row, 0, picture});
    m_texts.append(childText);
    m_childStart.clear();

    size_t mask = m_table.size() - 1;
    size_t slot = hashOf(parent, childText) & mask;
    while (m_table[slot] != kNone)
        slot = (slot + 1) & mask;
    m_table[slot] = node;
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

void MirrorTree::addEntryPath(std::string_view path)
{
    size_t firstSep = path.find('\\');
    if (firstSep == std::string_view::npos) {
        // No "\" at all: the whole path is a file under the root.
        addChild(kRoot, path, Picture::File);
        return;
    }
    NodeId at = kRoot;
    size_t start = firstSep + 1;  // part 0 is the drive's ":"
    for (;;) {
        size_t end = path.find('\\', start);
        if (end == std::string_view::npos) {
            addChild(at, path.substr(start), Picture::File);
            return;
        }
        at = addChild(at, path.substr(start, end - start), Picture::Folder);
        start = end + 1;
    }
}

Expected<MirrorTree> BuildMirrorTree(const std::filesystem::path& catalogue, std::string_view mirrorName)
{
    MirrorTree tree(mirrorName);
    LineReader reader;
    if (MaybeError error = reader.open(catalogue))
        return *error;
    std::string header = HeaderOf(mirrorName);
    std::string_view line;
    bool found = false;
    while (!found && reader.next(line))
        found = line == header;
    while (found && reader.next(line)) {
        if (line == kEndLine)
            break;
        if (line.empty())
            continue;
        if (PassesFirstFieldTest(line))
            break;  // the next mirror begins here
        tree.addEntryPath(FirstField(line));
    }
    if (reader.error())
        return *reader.error();
    return tree;
}

} // namespace vdx
