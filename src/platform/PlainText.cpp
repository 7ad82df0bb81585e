// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/PlainText.h"

#include <QTextDocument>
#include <QWidget>

namespace vdx {

namespace {

// Doubles each placeholder on the way into the window title and halves it on the way out, so
// callers read back the caption they set.
const QString kPlaceholder = QStringLiteral("[*]");
const QString kEscapedPlaceholder = QStringLiteral("[*][*]");

}  // namespace

void SetPlainCaption(QWidget* window, const QString& caption)
{
    QString escaped = caption;
    escaped.replace(kPlaceholder, kEscapedPlaceholder);
    window->setWindowTitle(escaped);
}

QString PlainCaption(const QWidget* window)
{
    QString caption = window->windowTitle();
    caption.replace(kEscapedPlaceholder, kPlaceholder);
    return caption;
}

void SetPlainToolTip(QWidget* widget, const QString& tip)
{
    // An empty tip is passed on unconverted: the conversion would wrap it in paragraph tags and
    // make it non-empty.
    widget->setToolTip(tip.isEmpty() ? QString() : Qt::convertFromPlainText(tip, Qt::WhiteSpaceNormal));
}

}  // namespace vdx
