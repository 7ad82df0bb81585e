// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/Clock.h"
#include "platform/DriveList.h"
#include "platform/EventQueue.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBoxes.h"
#include "platform/ProcessStarter.h"
#include "platform/SettingsStore.h"

namespace vdx {

// The operating-system services a window uses, handed to it at creation.
// The program passes the Qt implementations, tests pass scripted doubles.
struct Platform {
    MessageBoxes& messages;
    FileDialogs& fileDialogs;
    SettingsStore& settings;
    DriveList& drives;
    ProcessStarter& processes;
    EventQueue& events;
    Clock& clock;
};

// The Qt implementations of every service, owned together.
class QtPlatform {
public:
    Platform platform()
    {
        return {m_messages, m_fileDialogs, m_settings, m_drives, m_processes, m_events, m_clock};
    }

private:
    QtMessageBoxes m_messages;
    QtFileDialogs m_fileDialogs;
    QtSettingsStore m_settings;
    QtDriveList m_drives;
    QtProcessStarter m_processes;
    QtEventQueue m_events;
    SteadyClock m_clock;
};

}  // namespace vdx
