// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "browse/EntryOnDisk.h"

#include "text/CodePage.h"

#include <QDir>

#include <vector>

namespace vdx {

// Turns a tree node into its recorded path, and such a path into a place on disk. PathInMirror
// climbs from the node to the root and joins the texts in reverse; PathOnDiskNow splits at the
// same backslash and adds the parts below the current root.
std::string PathInMirror(const MirrorTree& tree, MirrorTree::NodeId node)
{
    std::vector<std::string_view> parts;
    for (MirrorTree::NodeId at = node; at != MirrorTree::kRoot && at != MirrorTree::kNone;
         at = tree.parent(at))
        parts.push_back(tree.text(at));
    std::string path;
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
        if (!path.empty())
            path.push_back('\\');
        path.append(*part);
    }
    return path;
}

QString PathOnDiskNow(const QString& rootNow, std::string_view pathInMirror)
{
    if (rootNow.isEmpty())
        return {};
    QString path = QDir::cleanPath(rootNow);
    // The mirror's root itself. Splitting an empty string would give one empty part, which the
    // loop refuses.
    if (pathInMirror.empty())
        return path;
    for (const QString& part : DecodeCp1252(pathInMirror).split(QLatin1Char('\\'))) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..") ||
            part.contains(QLatin1Char('/')))
            return {};
        // A root of "/" already ends in a slash.
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        path += part;
    }
    return path;
}

}  // namespace vdx
