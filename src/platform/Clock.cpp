// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/Clock.h"

namespace vdx {

Clock::TimePoint SteadyClock::now() const
{
    return std::chrono::steady_clock::now();
}

}  // namespace vdx
