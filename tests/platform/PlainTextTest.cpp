// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/PlainText.h"

#include <QCoreApplication>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace vdx {
namespace {

// Checks that captions and tool tips show text literally, although Qt reads "[*]" in a window
// title as its modified mark and may take tool tips for rich text.
TEST(PlainText, CaptionsShowPlaceholdersAsWritten)
{
    const QString captions[] = {
        QStringLiteral("Vellumdex (/tmp/a[*]b.bup)"),
        QStringLiteral("[*][*] and [*]"),
        QStringLiteral("plain"),
    };
    QWidget window;
    window.show();
    for (const QString& caption : captions) {
        SetPlainCaption(&window, caption);
        QCoreApplication::processEvents();
        EXPECT_EQ(PlainCaption(&window), caption);
        // The native window's title is compared too, as that is where Qt has already dealt with
        // the placeholders.
        EXPECT_EQ(window.windowHandle()->title(), caption);
    }
}

TEST(PlainText, ToolTipsEscapeMarkup)
{
    QWidget widget;
    SetPlainToolTip(&widget, QStringLiteral("<b>Music</b> & more"));
    EXPECT_TRUE(widget.toolTip().contains(QStringLiteral("&lt;b&gt;Music&lt;/b&gt; &amp; more")))
        << widget.toolTip().toStdString();
    // An empty text must leave no markup behind, or an empty tip could pop up.
    SetPlainToolTip(&widget, QString());
    EXPECT_TRUE(widget.toolTip().isEmpty());
}

}  // namespace
}  // namespace vdx
