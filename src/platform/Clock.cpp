#include "platform/Clock.h"

namespace vdx {

Clock::TimePoint SteadyClock::now() const
{
    return std::chrono::steady_clock::now();
}

}  // namespace vdx
