#include "platform/DriveList.h"
#include "platform/EventQueue.h"
#include "platform/ProcessStarter.h"
#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace vdx {
namespace {

// QStandardPaths is in test mode, so this writes below ~/.qttest.
TEST(QtSettingsStore, ReadsBackWhatItWroteAndDefaultsOtherwise)
{
    QtSettingsStore settings;
    const QString app = QStringLiteral("VellumdexTest");
    const QString section = QStringLiteral("settings");
    settings.setText(app, section, QStringLiteral("lng"), QStringLiteral("Svenska"));
    EXPECT_EQ(settings.text(app, section, QStringLiteral("lng"), QStringLiteral("English")),
              QStringLiteral("Svenska"));
    EXPECT_EQ(settings.text(app, section, QStringLiteral("other"), QStringLiteral("English")),
              QStringLiteral("English"));
    EXPECT_EQ(settings.text(app, QStringLiteral("elsewhere"), QStringLiteral("lng"), QString()), QString());
}

TEST(QtDriveList, ListsTheRootAsReady)
{
    const std::vector<Drive> drives = QtDriveList().drives();
    const auto root = std::find_if(drives.begin(), drives.end(),
                                   [](const Drive& d) { return d.rootPath == QStringLiteral("/"); });
    ASSERT_NE(root, drives.end());
    EXPECT_TRUE(root->ready);
    EXPECT_FALSE(root->displayName.isEmpty());
}

TEST(QtDriveList, EndsWithTheHomeFolder)
{
    const std::vector<Drive> drives = QtDriveList().drives();
    ASSERT_FALSE(drives.empty());
    EXPECT_EQ(drives.back().kind, DriveKind::HomeFolder);
    EXPECT_EQ(drives.back().rootPath, QDir::homePath());
    EXPECT_EQ(std::count_if(drives.begin(), drives.end(),
                            [](const Drive& d) { return d.kind == DriveKind::HomeFolder; }),
              1);
}

TEST(QtDriveList, LeavesOutTheSystemsOwnFileSystems)
{
    struct Case {
        const char* type;
        const char* root;
        bool listed;
    } const cases[] = {
        {"ext4", "/", true},
        {"overlay", "/", true},
        {"vfat", "/media/ann/CAMERA", true},
        {"exfat", "/run/media/ann/USB", true},
        {"nfs4", "/mnt/archive", true},
        {"fuseblk", "/home/ann/windows", true},
        {"proc", "/proc", false},
        {"sysfs", "/sys", false},
        {"cgroup2", "/sys/fs/cgroup", false},
        {"devtmpfs", "/dev", false},
        {"tmpfs", "/tmp", false},
        {"ext4", "/boot", false},
        {"vfat", "/boot/efi", false},
        {"squashfs", "/snap/core/1", false},
        {"fuse.portal", "/run/user/1000/doc", false},
        {"ext4", "/runner", true},  // a name that only begins like /run
    };
    for (const Case& c : cases)
        EXPECT_EQ(HoldsUserFiles(c.type, QLatin1String(c.root)), c.listed) << c.type << " " << c.root;
}

TEST(QtProcessStarter, StartsWithoutAShellAndReportsFailure)
{
    QtProcessStarter starter;
    EXPECT_TRUE(starter.startDetached(QStringLiteral("/bin/true"), {QStringLiteral("a; b")}));
    EXPECT_FALSE(starter.startDetached(QStringLiteral("/nonexistent/program"), {}));
}

TEST(QtEventQueue, RunsWaitingEvents)
{
    bool ran = false;
    QTimer::singleShot(0, [&ran] { ran = true; });
    QtEventQueue().processEvents();
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace vdx
