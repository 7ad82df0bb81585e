// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/DesignedForm.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace vdx {
namespace {

const FormDesign kSmallForm{FormNumber::About, "About", 2000, 1000, false, {}};

// A closing dialog gives the focus back to the window that had it before
// (checked under X11 without a window manager, where the offscreen platform
// cannot show it); a window that took the focus meanwhile keeps it.
TEST(DesignedFormFocus, AWindowThatTookTheFocusMeanwhileKeepsIt)
{
    QWidget owner;
    owner.show();
    owner.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));

    DesignedForm form(kSmallForm, &owner);
    form.show();
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));

    form.hide();
    QTest::qWait(50);
    EXPECT_EQ(QApplication::activeWindow(), &other);
}

}  // namespace
}  // namespace vdx
