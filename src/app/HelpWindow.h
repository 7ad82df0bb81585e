// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;

namespace vdx {

// The help text in a plain window of the program's own, for desktops that
// have no viewer for text files: read-only, scrollable, and Ctrl+F opens a
// find box that selects the next match, from the top again after the last.
class HelpWindow final : public QWidget {
    Q_OBJECT

public:
    explicit HelpWindow(QWidget* owner = nullptr);

    // Shows the text from its top and brings the window forward.
    void showText(const QString& title, const QString& text);

    // Shows the find box with its text selected, ready to type over.
    void openFindBox();
    // Selects the next match of the find box's text after the current
    // selection, or, searching as the user types, from its start. Letter
    // case does not matter. False when the text holds no match.
    bool findNext(bool fromSelectionStart = false);

    QPlainTextEdit* textView() const { return m_text; }
    QLineEdit* findBox() const { return m_findBox; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit* m_text = nullptr;
    QLineEdit* m_findBox = nullptr;
    bool m_placed = false;
};

}  // namespace vdx
