// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace vdx {

// SIGINT, SIGTERM and SIGHUP that arrive while a change of a file runs (a
// ChangeScope exists) only note the signal, so the change can end cleanly:
// the old content kept, its temporary files removed. At any other time they
// end the program as usual. SIGXFSZ is ignored, so that a file-size limit
// comes back as a write error instead of killing the program.
void InstallInterruptHandlers();

// Marks a change of a file for the handlers while it lives.
class ChangeScope {
public:
    ChangeScope();
    ~ChangeScope();
    ChangeScope(const ChangeScope&) = delete;
    ChangeScope& operator=(const ChangeScope&) = delete;
};

// The signal that asked the running change to stop, or 0.
int InterruptSignal();
// "Stopped by a signal (Interrupt)".
const char* InterruptReason();
// Forgets a noted signal.
void ClearInterrupt();

}  // namespace vdx
