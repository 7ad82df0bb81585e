// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPointer>
#include <QWidget>

namespace vdx {

// Shows the busy pointer for as long as it lives, so every way out of a
// command restores the normal pointer.
class BusyPointer {
public:
    BusyPointer();
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

// The busy pointer over one window only, for a command that lets the other
// windows go on meanwhile.
class BusyPointerOver {
public:
    explicit BusyPointerOver(QWidget* window);
    ~BusyPointerOver();
    BusyPointerOver(const BusyPointerOver&) = delete;
    BusyPointerOver& operator=(const BusyPointerOver&) = delete;

private:
    QPointer<QWidget> m_window;
};

}  // namespace vdx
