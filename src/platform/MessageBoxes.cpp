#include "platform/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

namespace vdx {

namespace {

QMessageBox::StandardButton Show(QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(parent);
    box.setWindowTitle(QApplication::applicationDisplayName());
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setStandardButtons(buttons);
    return QMessageBox::StandardButton(box.exec());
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
