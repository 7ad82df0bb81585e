// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class QWidget;

namespace vdx {

// Window captions and tool tips that show their text as it is. Qt reads
// "[*]" in a caption as a placeholder and markup in a tool tip as rich text;
// captions and tool tips here can hold mirror names and paths.
void SetPlainCaption(QWidget* window, const QString& caption);
QString PlainCaption(const QWidget* window);
void SetPlainToolTip(QWidget* widget, const QString& tip);

}  // namespace vdx
