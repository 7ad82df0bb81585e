// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/HelpWindow.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace vdx {

// Qt::Window makes this a separate window although it has an owner, which still deletes it. The
// find box starts hidden, and the shortcuts created here open it or repeat the search.
HelpWindow::HelpWindow(QWidget* owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("HelpWindow"));
    m_text = new QPlainTextEdit(this);
    m_text->setReadOnly(true);
    // Keys move through the text and a found match shows as a selection.
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Help texts for a plain-text editor are laid out in columns.
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    m_findBox = new QLineEdit(this);
    m_findBox->setClearButtonEnabled(true);
    if (const QIcon find = QIcon::fromTheme(QStringLiteral("edit-find")); !find.isNull())
        m_findBox->addAction(find, QLineEdit::LeadingPosition);
    m_findBox->hide();
    // Lets eventFilter see Escape before the line edit does.
    m_findBox->installEventFilter(this);
    // Typing searches from the start of the current match, while Return goes on to the next.
    // textEdited reports only the user's edits, not text set by the program.
    connect(m_findBox, &QLineEdit::textEdited, this, [this] { findNext(true); });
    connect(m_findBox, &QLineEdit::returnPressed, this, [this] { findNext(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_text);
    layout->addWidget(m_findBox);

    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, &HelpWindow::openFindBox);
    auto* findNextKey = new QShortcut(QKeySequence::FindNext, this);
    connect(findNextKey, &QShortcut::activated, this, [this] { findNext(); });

    // About 80 columns and 30 lines, within the screen.
    const QFontMetrics metrics(m_text->font());
    // The spare 4 columns and 2 lines leave room for margins. On a screen with 1920 x 1080
    // available, the limit of nine tenths is 1728 x 972.
    QSize wanted(metrics.horizontalAdvance(QLatin1Char('x')) * 84 +
                     m_text->verticalScrollBar()->sizeHint().width(),
                 metrics.lineSpacing() * 32);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        wanted = wanted.boundedTo(screen->availableSize() * 9 / 10);
    resize(wanted);
}

void HelpWindow::showText(const QString& title, const QString& text)
{
    setWindowTitle(title);
    m_text->setPlainText(text);
    // Puts the cursor at the top, so the first search covers the text from its beginning.
    m_text->moveCursor(QTextCursor::Start);
    // Over its owner the first time; where the user put it afterwards.
    if (!m_placed && parentWidget()) {
        QRect place(QPoint(), size());
        place.moveCenter(parentWidget()->window()->geometry().center());
        if (const QScreen* screen = parentWidget()->screen()) {
            const QRect available = screen->availableGeometry();
            // Only the left and top edges are corrected: a place starting at -120 moves to the
            // screen's edge, so the top left corner stays visible even if the window reaches past
            // the right or bottom.
            place.moveTopLeft(
                QPoint(std::max(place.left(), available.left()), std::max(place.top(), available.top())));
        }
        move(place.topLeft());
    }
    m_placed = true;
    show();
    raise();
    activateWindow();
}

void HelpWindow::openFindBox()
{
    m_findBox->show();
    m_findBox->setFocus(Qt::ShortcutFocusReason);
    // With the old word selected, typing replaces it.
    m_findBox->selectAll();
}

// Selects the next match and returns true, or returns false and leaves the selection alone when
// the box is empty or nothing matches.
bool HelpWindow::findNext(bool fromSelectionStart)
{
    const QString wanted = m_findBox->text();
    if (wanted.isEmpty())
        return false;
    QTextCursor from = m_text->textCursor();
    // A search starts after the cursor's selection. With "he" selected at 10 to 12, typing "hel"
    // must search from 10 again, or the match being extended would be passed over.
    if (fromSelectionStart)
        from.setPosition(from.selectionStart());
    QTextCursor found = m_text->document()->find(wanted, from);
    // Nothing further down, so the search wraps round to the beginning of the text.
    if (found.isNull())
        found = m_text->document()->find(wanted, 0);
    if (found.isNull())
        return false;
    m_text->setTextCursor(found);
    return true;
}

// Escape in the find box puts it away and gives the text the keys again.
bool HelpWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The event type is tested before the cast, which holds only for key events. Returning true
    // keeps Escape from going any further.
    if (watched == m_findBox && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        m_findBox->hide();
        m_text->setFocus();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace vdx
