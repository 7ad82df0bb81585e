#pragma once

namespace vdx {

// Lets the user-interface events waiting in the queue run, from inside a
// long operation on the user-interface thread.
class EventQueue {
public:
    virtual ~EventQueue() = default;
    virtual void processEvents() = 0;
};

class QtEventQueue final : public EventQueue {
public:
    void processEvents() override;
};

} // namespace vdx
