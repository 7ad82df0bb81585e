#pragma once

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

} // namespace vdx
