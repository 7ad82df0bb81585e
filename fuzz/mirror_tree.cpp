// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The tree of a mirror named by the input, built from a catalogue of any
// bytes; every node must be found again by its key and by its row.

#include "FuzzSupport.h"
#include "browse/MirrorTree.h"

using namespace vdx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzInput input(data, size);
    const std::string name = input.part();
    const std::filesystem::path file = fuzz::WriteFile(fuzz::ScratchFolder() / "tree.bup", input.rest());
    Expected<MirrorTree> tree = BuildMirrorTree(file, name);
    VDX_FUZZ_CHECK(tree.ok());
    VDX_FUZZ_CHECK(tree->text(MirrorTree::kRoot) == name);
    for (MirrorTree::NodeId node = 0; node < tree->nodeCount(); ++node) {
        VDX_FUZZ_CHECK(tree->find(tree->key(node)) == node);
        if (node != MirrorTree::kRoot)
            VDX_FUZZ_CHECK(tree->child(tree->parent(node), tree->row(node)) == node);
    }
    return 0;
}
