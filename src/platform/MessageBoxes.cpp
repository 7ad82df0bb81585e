#include "platform/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace vdx {

namespace {

QMessageBox::StandardButton Show(QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons)
{
    // Without a window manager nobody gives the focus back when the box
    // closes, and keys would go nowhere until the user clicks a window.
    QPointer<QWidget> owner = QApplication::activeWindow();
    if (!owner && parent)
        owner = parent->window();

    QMessageBox box(parent);
    box.setWindowTitle(QApplication::applicationDisplayName());
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setStandardButtons(buttons);
    const auto answer = QMessageBox::StandardButton(box.exec());

    if (owner && owner->isVisible()) {
        owner->raise();
        owner->activateWindow();
    }
    return answer;
}

}  // namespace

void QtMessageBoxes::inform(QWidget* parent, const QString& text)
{
    Show(parent, text, QMessageBox::Ok);
}

bool QtMessageBoxes::ask(QWidget* parent, const QString& text)
{
    return Show(parent, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace vdx
