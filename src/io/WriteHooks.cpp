// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "io/WriteHooks.h"

namespace vdx {

namespace {

WriteHook& Hook()
{
    static WriteHook hook;
    return hook;
}

}  // namespace

void SetWriteHook(WriteHook hook)
{
    Hook() = std::move(hook);
}

void BeforeFileStep(const char* step)
{
    if (const WriteHook& hook = Hook())
        hook(step);
}

}  // namespace vdx
