// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QString;
class QWidget;

namespace vdx {

// Message boxes without a title of their own (the application name stands
// there). Texts are always shown as plain text: they may hold mirror names.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Shows text with an OK button.
    virtual void inform(QWidget* parent, const QString& text) = 0;
    // Shows text with Yes and No; true only for Yes.
    virtual bool ask(QWidget* parent, const QString& text) = 0;
};

class QtMessageBoxes final : public MessageBoxes {
public:
    void inform(QWidget* parent, const QString& text) override;
    bool ask(QWidget* parent, const QString& text) override;
};

}  // namespace vdx
