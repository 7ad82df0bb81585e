// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "browse/MirrorTree.h"

#include <QString>

#include <string>
#include <string_view>

namespace vdx {

// The node's path below its mirror's root as the catalogue records it: the
// texts of its folders and its own joined by "\" (code-page bytes). Empty
// for the root.
std::string PathInMirror(const MirrorTree& tree, MirrorTree::NodeId node);

// Where a path inside a mirror is on disk now, below rootNow, the folder the
// mirror was scanned from. Empty when a part of it is empty, "." or ".." or
// holds a "/": no scan records such a name, and it could lead out of the
// mirror.
QString PathOnDiskNow(const QString& rootNow, std::string_view pathInMirror);

}  // namespace vdx
