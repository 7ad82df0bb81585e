// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

class QObject;

#include <chrono>
#include <functional>
#include <memory>

namespace vdx {

// Starts a program as a separate process without waiting for it, and says
// later what became of it. The arguments go to the program as they are: no
// shell sees them.
class ProcessStarter {
public:
    enum class Outcome {
        Started,  // ended with success, or still running after a while
        CannotStart,  // missing, not executable, no resources
        Failed,  // ended with a failure code, or crashed
    };
    using OutcomeHandler = std::function<void(Outcome)>;

    virtual ~ProcessStarter() = default;
    // The handler runs once, from the event loop, never inside start.
    virtual void start(const QString& program, const QStringList& arguments, OutcomeHandler onOutcome) = 0;
};

class QtProcessStarter final : public ProcessStarter {
public:
    // Arranges for settled to be called later, from the event loop; a
    // program still running by then counts as started, and a call after the
    // program ended changes nothing.
    using SettleTimer = std::function<void(QObject* process, std::function<void()> settled)>;

    // A program still running after settleTime counts as started: a viewer
    // that stays open has done its work.
    explicit QtProcessStarter(std::chrono::milliseconds settleTime = std::chrono::seconds(4));
    // Tests decide when the settle time is up, so no outcome races a clock.
    explicit QtProcessStarter(SettleTimer settleTimer);

    void start(const QString& program, const QStringList& arguments, OutcomeHandler onOutcome) override;

    // Programs started that have not ended yet.
    int running() const { return *m_running; }

private:
    SettleTimer m_settleTimer;
    // Shared with the processes, which may outlive the starter.
    std::shared_ptr<int> m_running = std::make_shared<int>(0);
};

}  // namespace vdx
