#include "platform/DriveList.h"
#include "platform/EventQueue.h"
#include "platform/ProcessStarter.h"
#include "platform/SettingsStore.h"

#include <QCoreApplication>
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
    EXPECT_EQ(settings.text(app, QStringLiteral("elsewhere"), QStringLiteral("lng"), QString()),
              QString());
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

} // namespace
} // namespace vdx
