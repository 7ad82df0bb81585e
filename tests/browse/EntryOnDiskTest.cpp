// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "browse/EntryOnDisk.h"

#include <gtest/gtest.h>

namespace vdx {
namespace {

// Checks the two steps from a catalogued entry to a file on disk: a node's path below the mirror's
// root, and that path joined to a folder. The first step leaves out the mirror's name and keeps
// the backslashes. The second decodes the bytes, turns backslashes into slashes, and gives an
// empty result for paths it refuses.
TEST(EntryOnDisk, PathInMirrorLeavesOutTheRoot)
{
    MirrorTree tree("Holiday");
    tree.addEntryPath(":\\photos\\2024\\beach.jpg");
    tree.addEntryPath(":\\readme.txt");
    EXPECT_EQ(PathInMirror(tree, MirrorTree::kRoot), "");
    EXPECT_EQ(PathInMirror(tree, tree.find("Holiday\\photos")), "photos");
    EXPECT_EQ(PathInMirror(tree, tree.find("Holiday\\photos\\2024\\beach.jpg")), "photos\\2024\\beach.jpg");
    EXPECT_EQ(PathInMirror(tree, tree.find("Holiday\\readme.txt")), "readme.txt");
}

TEST(EntryOnDisk, PathOnDiskNowJoinsTheRecordedPartsBelowTheRoot)
{
    struct Case {
        const char* root;
        const char* inMirror;  // code-page bytes
        QString expected;
    };
    // The root is UTF-8, while the path is in code-page bytes, where \xE9 is é and \x80 the euro
    // sign. A root that ends in a slash gets no second one. Blanks and shell characters stay as
    // they are.
    const Case cases[] = {
        {"/media/usb/photos", "2024\\beach.jpg", QStringLiteral("/media/usb/photos/2024/beach.jpg")},
        {"/media/usb/", "caf\xE9 \x80.txt", QStringLiteral("/media/usb/caf\u00e9 \u20ac.txt")},
        {"/", "etc\\fstab", QStringLiteral("/etc/fstab")},
        {"/media/usb", "", QStringLiteral("/media/usb")},
        {"/media/usb", "a b\\ c;$(x)", QStringLiteral("/media/usb/a b/ c;$(x)")},
        // Names that no scan records and that would leave the mirror.
        {"/media/usb", "..\\..\\etc\\passwd", QString()},
        {"/media/usb", "photos\\.\\x", QString()},
        {"/media/usb", "photos\\\\x", QString()},
        {"/media/usb", "a/../../b", QString()},
        {"", "photos", QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PathOnDiskNow(QString::fromUtf8(c.root), c.inMirror), c.expected)
            << c.root << " " << c.inMirror;
}

}  // namespace
}  // namespace vdx
