// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/DriveList.h"
#include "platform/EventQueue.h"
#include "platform/ProcessStarter.h"
#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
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

// One folder named "vellumdex"; the settings of the earlier place
// ("Vellumdex/APPLICATION.conf") are taken over once and left as they were.
TEST(QtSettingsStore, KeepsItsFileInOneFolderAndTakesOverTheOldOnce)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    const QString app = QStringLiteral("Vellumdex");
    const QString oldPath = config.filePath(QStringLiteral("Vellumdex/Vellumdex.conf"));
    const QString newPath = config.filePath(QStringLiteral("vellumdex/vellumdex.conf"));
    ASSERT_TRUE(QDir(config.path()).mkpath(QStringLiteral("Vellumdex")));
    {
        QFile old(oldPath);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("[settings]\nlng=Svenska\n");
    }
    const QByteArray oldContent = [&] {
        QFile old(oldPath);
        return old.open(QIODevice::ReadOnly) ? old.readAll() : QByteArray();
    }();

    QtSettingsStore settings(config.path());
    EXPECT_EQ(
        settings.text(app, QStringLiteral("settings"), QStringLiteral("lng"), QStringLiteral("English")),
        QStringLiteral("Svenska"));
    EXPECT_TRUE(QFile::exists(newPath));
    EXPECT_EQ(QSettings(newPath, QSettings::IniFormat).value(QStringLiteral("settings/lng")).toString(),
              QStringLiteral("Svenska"));

    // Once taken over, the new file decides; the old one is not touched.
    settings.setText(app, QStringLiteral("settings"), QStringLiteral("lng"), QStringLiteral("English"));
    EXPECT_EQ(QtSettingsStore(config.path())
                  .text(app, QStringLiteral("settings"), QStringLiteral("lng"), QStringLiteral("?")),
              QStringLiteral("English"));
    QFile old(oldPath);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), oldContent);

    // Without an old file there is nothing to take over.
    QTemporaryDir fresh;
    EXPECT_EQ(QtSettingsStore(fresh.path())
                  .text(app, QStringLiteral("settings"), QStringLiteral("lng"), QStringLiteral("English")),
              QStringLiteral("English"));
    EXPECT_FALSE(QFile::exists(fresh.filePath(QStringLiteral("vellumdex/vellumdex.conf"))));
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

TEST(QtProcessStarter, ReportsWhatBecameOfTheProgramLater)
{
    using Outcome = ProcessStarter::Outcome;
    struct Case {
        const char* program;
        QStringList arguments;
        bool settlesWhileRunning;  // the settle time is up before the program ends
        Outcome outcome;
    } const cases[] = {
        // No shell: the ";" reaches the program as part of its argument.
        {"/bin/sh",
         {QStringLiteral("-c"), QStringLiteral("test \"$0\" = 'a; b'"), QStringLiteral("a; b")},
         false,
         Outcome::Started},
        {"/bin/false", {}, false, Outcome::Failed},
        {"/nonexistent/program", {}, false, Outcome::CannotStart},
        {"no-such-program-anywhere", {}, false, Outcome::CannotStart},
        // Still running when the settle time is up: a viewer left open. Its
        // failure later is not reported.
        {"/bin/sh", {QStringLiteral("-c"), QStringLiteral("sleep 1; exit 1")}, true, Outcome::Started},
    };
    // The test says when the settle time is up: no outcome depends on how
    // fast the machine starts a program.
    std::vector<std::function<void()>> settleTimers;
    QtProcessStarter starter([&settleTimers](QObject*, std::function<void()> settled) {
        settleTimers.push_back(std::move(settled));
    });
    for (const Case& c : cases) {
        settleTimers.clear();
        std::vector<Outcome> heard;
        starter.start(QLatin1String(c.program), c.arguments,
                      [&heard](Outcome outcome) { heard.push_back(outcome); });
        EXPECT_TRUE(heard.empty()) << c.program;
        ASSERT_EQ(settleTimers.size(), 1U) << c.program;
        if (c.settlesWhileRunning)
            settleTimers.front()();
        EXPECT_TRUE(QTest::qWaitFor([&heard] { return !heard.empty(); }, 30000)) << c.program;
        EXPECT_TRUE(QTest::qWaitFor([&starter] { return starter.running() == 0; }, 30000)) << c.program;
        // Once: neither the end of a program that settled nor a settle time
        // up after the end is reported again.
        if (!c.settlesWhileRunning)
            settleTimers.front()();
        QCoreApplication::processEvents();
        EXPECT_EQ(heard, std::vector<Outcome>{c.outcome}) << c.program;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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
