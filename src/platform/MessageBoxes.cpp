// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/MessageBoxes.h"

#include "platform/WindowFocus.h"

#include <QApplication>
#include <QMessageBox>

namespace vdx {

namespace {

// One modal box serves both public methods, which differ only in the buttons they pass and in what
// they make of the answer.
QMessageBox::StandardButton Show(QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons)
{
    // Noted before the box opens, since once shown the box itself would be the active window.
    const QPointer<QWidget> owner = WindowToRefocus(parent);

    QMessageBox box(parent);
    box.setWindowTitle(QApplication::applicationDisplayName());
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setStandardButtons(buttons);
    const auto answer = QMessageBox::StandardButton(box.exec());

    GiveFocusBack(owner);
    return answer;
}

}  // namespace

void QtMessageBoxes::inform(QWidget* parent, const QString& text)
{
    Show(parent, text, QMessageBox::Ok);
}

bool QtMessageBoxes::ask(QWidget* parent, const QString& text)
{
    // Whatever ends the box other than Yes counts as a refusal.
    return Show(parent, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace vdx
