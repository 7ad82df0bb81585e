// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "io/Interrupts.h"

#include <csignal>
#include <cstring>
#include <string>

namespace vdx {

namespace {

// Defers termination signals while file changes run. Each ChangeScope raises a count that the
// handler reads. A signal noted meanwhile stays stored, even after the scope ends, until
// ClearInterrupt.
volatile sig_atomic_t g_openChanges = 0;
volatile sig_atomic_t g_signal = 0;

void OnInterrupt(int signalNumber)
{
    if (g_openChanges > 0) {
        g_signal = signalNumber;
        return;
    }
    // Nothing to finish: end as the default action would.
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

}  // namespace

void InstallInterruptHandlers()
{
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // Calls such as read resume after the handler, so a noted signal has to be polled through
    // InterruptSignal.
    action.sa_flags = SA_RESTART;
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signalNumber, &action, nullptr);
    ::signal(SIGXFSZ, SIG_IGN);
}

ChangeScope::ChangeScope()
{
    // Counting lets scopes nest: going from 2 to 1 still defers signals.
    g_openChanges = g_openChanges + 1;
}

ChangeScope::~ChangeScope()
{
    g_openChanges = g_openChanges - 1;
}

int InterruptSignal()
{
    return g_signal;
}

const char* InterruptReason()
{
    // Static keeps the returned pointer valid until the next call rewrites the text.
    static std::string reason;
    reason = std::string("Stopped by a signal (") + ::strsignal(g_signal) + ")";
    return reason.c_str();
}

void ClearInterrupt()
{
    g_signal = 0;
}

}  // namespace vdx
