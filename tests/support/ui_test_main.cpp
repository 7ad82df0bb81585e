// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Runs the UI tests inside a QApplication. Without a display the offscreen
// platform stands in, so the tests run on a headless machine.
#include <QApplication>
#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

int main(int argc, char* argv[])
{
    if (!qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsSet("WAYLAND_DISPLAY") &&
        !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    std::string runtimeDir = QDir::tempPath().toStdString() + "/vdx-ui-runtime-XXXXXX";
    if (::mkdtemp(runtimeDir.data()))
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtimeDir));

    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vellumdex"));
    QApplication::setApplicationName(QStringLiteral("Vellumdex"));

    const int result = RUN_ALL_TESTS();
    QDir(QString::fromStdString(runtimeDir)).removeRecursively();
    return result;
}
