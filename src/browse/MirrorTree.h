#pragma once

#include "text/LargeArray.h"
#include "text/Error.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vdx {

// One mirror as a folder tree, kept compact for mirrors of millions of
// entries: nodes in arrays, their texts in one block, and a hash from
// (parent, text) to node, which is the same as a hash from key to node since
// a node's key is its parent's key, "\" and its text.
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

    // Children in the order they were added.
    size_t childCount(NodeId node) const;
    NodeId child(NodeId node, size_t row) const;
    // The position of a node among its parent's children.
    size_t row(NodeId node) const { return m_nodes[node].row; }

    // The node with that key, or kNone.
    NodeId find(std::string_view key) const;

    // The child of parent with that text, or kNone.
    NodeId findChild(NodeId parent, std::string_view text) const;

    // Adds a child unless one with that text exists; returns the node either way.
    NodeId addChild(NodeId parent, std::string_view text, Picture picture);

    // Adds the nodes of one entry path (":\folder\...\name").
    void addEntryPath(std::string_view path);

private:
    struct Node {
        uint32_t textOffset;
        uint32_t textLength;
        NodeId parent;
        uint32_t row;
        uint32_t childCount;
        Picture picture;
    };

    static uint32_t hashOf(NodeId parent, std::string_view text);
    bool slotHolds(uint64_t slot, uint32_t hash, NodeId parent, std::string_view wanted) const;
    void growTable();

    LargeArray<char> m_texts;
    LargeArray<Node> m_nodes;
    // Open addressing: hash << 32 | node. The root is never in the table, so
    // 0 marks a free slot.
    static constexpr uint64_t kFreeSlot = 0;
    LargeArray<uint64_t> m_table;

    // Children by parent in one array, made on first use after nodes were
    // added, so child(node, row) is a direct lookup.
    void indexChildren() const;
    mutable LargeArray<NodeId> m_children;
    mutable LargeArray<uint32_t> m_childStart;

    // The last entry path added, where each of its folders ends (its "\")
    // and their nodes, by depth.
    std::string m_previousPath;
    std::vector<size_t> m_previousEnds;
    std::vector<NodeId> m_previousFolders;
};

// Builds the tree of one mirror from a catalogue: the lines after the header
// "<" & name & ">" up to the end line, the next header (first-field test) or
// the end of the file. Lines with nothing in them are passed over.
// A catalogue that cannot be read gives an Error.
Expected<MirrorTree> BuildMirrorTree(const std::filesystem::path& catalogue,
                                     std::string_view mirrorName);

} // namespace vdx
