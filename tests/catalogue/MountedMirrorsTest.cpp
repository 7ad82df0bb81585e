// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "catalogue/MountedMirrors.h"

#include "support/TestFiles.h"
#include "support/VolumeRecords.h"

#include <QDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vdx {
namespace {

using testing::ScannedFrom;
using testing::VolumeAt;

// Checks how a mirror's record is matched to a drive mounted now and how the scanned folder is
// then found below that drive's present mount point. The matching tests use invented paths, as a
// match needs no real folder; the fixture's tests create real ones, because a path is given back
// only for a folder that exists. The last test runs both steps over a list of names.
TEST(MountedVolumeOf, MatchesByUuidElseByLabelAndSize)
{
    const QString uuid = QStringLiteral("0b6f-41aa");
    const QString other = QStringLiteral("77de-0001");
    const QString label = QStringLiteral("HOLIDAY");
    struct Case {
        const char* what;
        MirrorRecord record;
        std::vector<Drive> drives;
        const char* expectedMountPoint;  // nullptr: none
    };
    // Where both sides have a UUID it decides alone, whatever the case of its letters: equal ones
    // match though the label and the size (1000, now 2000) differ, unequal ones fail even at the
    // old mount point. If one side lacks it, label and size must both agree, so 1001 against 1000
    // fails. A size of -1 matches nothing, not even another -1.
    const Case cases[] = {
        {"same UUID, label and size changed since",
         ScannedFrom("/media/a", "/media/a", label, uuid, 1000),
         {VolumeAt("/media/b", "RENAMED", uuid.toUpper(), 2000)},
         "/media/b"},
        {"same label and size, another UUID",
         ScannedFrom("/media/a", "/media/a", label, uuid, 1000),
         {VolumeAt("/media/a", label, other, 1000)},
         nullptr},
        {"the right one among volumes of the same label",
         ScannedFrom("/media/a", "/media/a", label, uuid, 1000),
         {VolumeAt("/media/x", label, other, 1000), VolumeAt("/media/y", label, uuid, 1000)},
         "/media/y"},
        {"label and size without a UUID in the record",
         ScannedFrom("/media/a", "/media/a", label, QString(), 1000),
         {VolumeAt("/media/c", label, other, 1000)},
         "/media/c"},
        {"label and size where the volume tells no UUID",
         ScannedFrom("/media/a", "/media/a", label, uuid, 1000),
         {VolumeAt("/media/c", label, QString(), 1000)},
         "/media/c"},
        {"same label, another size",
         ScannedFrom("/media/a", "/media/a", label, QString(), 1000),
         {VolumeAt("/media/a", label, QString(), 1001)},
         nullptr},
        {"record without label, UUID or size",
         ScannedFrom("/media/a", "/media/a", QString(), QString(), -1),
         {VolumeAt("/media/a", QString(), QString(), -1)},
         nullptr},
        {"record with a label but no size",
         ScannedFrom("/media/a", "/media/a", label, QString(), -1),
         {VolumeAt("/media/a", label, QString(), -1)},
         nullptr},
        {"no drives", ScannedFrom("/media/a", "/media/a", label, uuid, 1000), {}, nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<VolumeFacts> found = MountedVolumeOf(c.record, c.drives);
        if (c.expectedMountPoint) {
            ASSERT_TRUE(found) << c.what;
            EXPECT_EQ(found->mountPoint, QLatin1String(c.expectedMountPoint)) << c.what;
        } else {
            EXPECT_FALSE(found) << c.what;
        }
    }
}

TEST(MountedVolumeOf, TheHomeFolderEntryIsNoVolume)
{
    Drive home = VolumeAt("/home/me", "HOME", "1111", 5000);
    // UUID, label and size all equal the record's, so the kind alone keeps this entry from being a
    // match.
    home.kind = DriveKind::HomeFolder;
    EXPECT_FALSE(MountedVolumeOf(ScannedFrom("/", "/home/me", "HOME", "1111", 5000), {home}));
}

class MirrorRootNowTest : public ::testing::Test {
protected:
    // Creates missing parents too and accepts folders that are already there, so calls may
    // overlap, as usb-2 and usb-2/photos/2024 do.
    QString made(const std::string& relative)
    {
        std::filesystem::create_directories(dir / relative);
        return QString::fromStdString((dir / relative).string());
    }

    testing::TempDir dir;
};

// The old mount point is cut from the scanned path and the rest put after the new one:
// /media/usb/photos/2024 leaves /photos/2024, which goes behind run/media/usb-2.
TEST_F(MirrorRootNowTest, TheFolderIsFoundBelowTheVolumeMountedElsewhere)
{
    const QString now = made("run/media/usb-2");
    made("run/media/usb-2/photos/2024");
    const MirrorRecord record = ScannedFrom("/media/usb", "/media/usb/photos/2024", "PHOTOS", "ab-cd", 100);
    EXPECT_EQ(MirrorRootNow(record, {VolumeAt(now, "PHOTOS", "ab-cd", 100)}), now + "/photos/2024");

    // The mount point itself was scanned.
    const MirrorRecord whole = ScannedFrom("/media/usb", "/media/usb", "PHOTOS", "ab-cd", 100);
    // Nothing is left after the cut here, and the result has no trailing slash.
    EXPECT_EQ(MirrorRootNow(whole, {VolumeAt(now, "PHOTOS", "ab-cd", 100)}), now);
    // A trailing "/" in the mount point changes nothing.
    EXPECT_EQ(MirrorRootNow(whole, {VolumeAt(now + "/", "PHOTOS", "ab-cd", 100)}), now);
}

// A mount point of "/" is itself the separator, so cutting it must still leave /home/me/music with
// its slash. The record has no label; the UUID makes the match.
TEST_F(MirrorRootNowTest, TheRootVolumeScannedBelowItsMountPoint)
{
    const QString now = made("mnt/old-root");
    made("mnt/old-root/home/me/music");
    const MirrorRecord record = ScannedFrom("/", "/home/me/music", "", "root-uuid", 9000);
    EXPECT_EQ(MirrorRootNow(record, {VolumeAt(now, "", "root-uuid", 9000)}), now + "/home/me/music");
}

TEST_F(MirrorRootNowTest, NothingWhereTheFolderCannotBeFound)
{
    const QString now = made("media/disk");
    // This folder does exist, so the second case shows that a path still present is not enough
    // when the record names a volume that is not mounted.
    const QString stale = made("media/usb/photos");
    struct Case {
        const char* what;
        MirrorRecord record;
        std::vector<Drive> drives;
    };
    // Each case stops at another step: the volume matches but lacks /photos; the UUID ff-ff rules
    // out the only drive; /srv/photos is not below /media/usb, so no relative part can be formed;
    // and without a volume the recorded path itself is tried and is absent.
    const Case cases[] = {
        {"the folder is gone from its volume",
         ScannedFrom("/media/usb", "/media/usb/photos", "PHOTOS", "ab-cd", 100),
         {VolumeAt(now, "PHOTOS", "ab-cd", 100)}},
        {"another volume holds a folder at the old path",
         ScannedFrom(QString::fromStdString((dir / "media/usb").string()), stale, "PHOTOS", "ab-cd", 100),
         {VolumeAt(now, "PHOTOS", "ff-ff", 100)}},
        {"a folder recorded outside its mount point",
         ScannedFrom("/media/usb", "/srv/photos", "PHOTOS", "ab-cd", 100),
         {VolumeAt(now, "PHOTOS", "ab-cd", 100)}},
        {"no volume named, and the folder is not there",
         ScannedFrom("", "/nowhere/at/all", "", "", -1),
         {VolumeAt(now, "", "", -1)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MirrorRootNow(c.record, c.drives), QString()) << c.what;
}

// With no volume recorded the path is taken as it stands, so the empty list of drives does no
// harm.
TEST_F(MirrorRootNowTest, ARecordThatNamesNoVolumeFindsItsFolderWhereItWas)
{
    const QString folder = made("shared/scans");
    EXPECT_EQ(MirrorRootNow(ScannedFrom("", folder, "", "", -1), {}), folder);
}

// Of four records one is not asked for; of the names, Away has no drive mounted and Never scanned
// has no record, which leaves two.
TEST(MountedMirrors, ListsEachMountedNameOnceInTheGivenOrder)
{
    testing::TempDir dir;
    std::filesystem::create_directories(dir / "a");
    const QString mounted = QString::fromStdString((dir / "a").string());
    MirrorRecords records;
    records["Zebra disk"] = ScannedFrom("/media/z", "/media/z", "Z", "zz", 10);
    records["Holiday \xE9t\xE9"] = ScannedFrom("/media/h", "/media/h", "H", "hh", 20);
    records["Away"] = ScannedFrom("/media/w", "/media/w", "W", "ww", 30);
    records["Not in the catalogue"] = ScannedFrom("/media/z", "/media/z", "Z", "zz", 10);
    const std::vector<Drive> drives = {VolumeAt(mounted, "Z", "zz", 10),
                                       VolumeAt("/nonexistent", "H", "hh", 20)};

    const std::vector<MountedMirror> found = MountedMirrors(
        {"Away", "Holiday \xE9t\xE9", "Never scanned", "Zebra disk", "Zebra disk"}, records, drives);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].name, "Holiday \xE9t\xE9");
    EXPECT_EQ(found[0].mountPoint, QStringLiteral("/nonexistent"));
    EXPECT_EQ(found[0].rootNow, QString());  // mounted, but its folder is not there
    EXPECT_EQ(found[1].name, "Zebra disk");
    EXPECT_EQ(found[1].mountPoint, mounted);
    EXPECT_EQ(found[1].rootNow, mounted);
}

}  // namespace
}  // namespace vdx
