// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace vdx {
namespace {

// Answers the next message box with the given button and notes how it looked.
struct Answerer {
    explicit Answerer(QMessageBox::StandardButton button) : press(button) {}

    QMessageBox::StandardButton press;
    // These four are filled in just before the box is answered, so they mean something only after
    // the call that showed it has returned.
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::StandardButtons buttons;

    // Must come before the call that shows the box, because that call blocks; the timer then fires
    // inside the box's event loop. The callback holds this object's address, so the object has to
    // live until the box is answered.
    void arm()
    {
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [this, timer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Stopped before the click, so that one arming answers one box.
            timer->stop();
            timer->deleteLater();
            title = box->windowTitle();
            text = box->text();
            format = box->textFormat();
            buttons = box->standardButtons();
            // A box without the expected button is dismissed, so the test fails on its checks and
            // does not hang.
            if (QAbstractButton* button = box->button(press))
                button->click();
            else
                box->reject();
        });
        timer->start();
    }
};

// Under Qt::AutoText this would be taken for rich text and lose its tags on screen, so it shows
// whether the box really asks for plain text.
const QString kMarkup = QStringLiteral("Remove <b>Music</b>?");

TEST(QtMessageBoxes, InformsInPlainTextWithTheProgramName)
{
    Answerer answerer{QMessageBox::Ok};
    answerer.arm();
    QtMessageBoxes().inform(nullptr, kMarkup);
    EXPECT_EQ(answerer.title, QApplication::applicationDisplayName());
    EXPECT_EQ(answerer.text, kMarkup);
    EXPECT_EQ(answerer.format, Qt::PlainText);
    EXPECT_EQ(answerer.buttons, QMessageBox::Ok);
}

TEST(QtMessageBoxes, AsksYesOrNo)
{
    const std::pair<QMessageBox::StandardButton, bool> cases[] = {{QMessageBox::Yes, true},
                                                                  {QMessageBox::No, false}};
    for (const auto& [press, expected] : cases) {
        Answerer answerer{press};
        answerer.arm();
        EXPECT_EQ(QtMessageBoxes().ask(nullptr, kMarkup), expected);
        EXPECT_EQ(answerer.format, Qt::PlainText);
        EXPECT_EQ(answerer.buttons, QMessageBox::Yes | QMessageBox::No);
    }
}

// The window that had the focus has it again once the box is answered,
// also where no window manager hands it back.
TEST(QtMessageBoxes, GiveTheFocusBackToTheirWindow)
{
    // A second window gives the focus somewhere else to go when the box closes.
    QWidget other;
    other.setWindowTitle(QStringLiteral("other"));
    other.show();
    QWidget owner;
    owner.setWindowTitle(QStringLiteral("owner"));
    owner.show();
    owner.activateWindow();
    // Activation happens asynchronously; without the wait the box could open before the owner has
    // the focus that is to be given back.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));

    // The null parent matters: the box then has no owner to go by, yet the window that was active
    // must be active again.
    for (QWidget* parent : {&owner, static_cast<QWidget*>(nullptr)}) {
        Answerer answerer{QMessageBox::Ok};
        answerer.arm();
        QtMessageBoxes().inform(parent, kMarkup);
        // Lets focus changes still in the queue take effect before the active window is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), &owner) << (parent ? "owned" : "without parent");
    }

    Answerer answerer{QMessageBox::No};
    answerer.arm();
    EXPECT_FALSE(QtMessageBoxes().ask(&owner, kMarkup));
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &owner);
}

}  // namespace
}  // namespace vdx
