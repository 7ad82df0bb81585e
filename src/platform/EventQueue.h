// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace vdx {

// Lets the user-interface events waiting in the queue run, from inside a
// long operation on the user-interface thread.
class EventQueue {
public:
    virtual ~EventQueue() = default;
    virtual void processEvents() = 0;
    // The same without keyboard and mouse input, which waits in the queue:
    // windows repaint, but no user action starts meanwhile.
    virtual void processEventsWithoutUserInput() = 0;
};

class QtEventQueue final : public EventQueue {
public:
    void processEvents() override;
    void processEventsWithoutUserInput() override;
};

}  // namespace vdx
