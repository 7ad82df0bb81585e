// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/ProcessStarter.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>

#include <memory>

namespace vdx {

QtProcessStarter::QtProcessStarter(std::chrono::milliseconds settleTime)
    : m_settleTimer([settleTime](QObject* process, std::function<void()> settled) {
          QTimer::singleShot(settleTime, process, std::move(settled));
      })
{
}

QtProcessStarter::QtProcessStarter(SettleTimer settleTimer) : m_settleTimer(std::move(settleTimer))
{
}

void QtProcessStarter::start(const QString& program, const QStringList& arguments, OutcomeHandler onOutcome)
{
    // Not parented: a viewer still open when the program ends is left
    // running, where a destroyed QProcess would kill it.
    auto* process = new QProcess;
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());

    // Whichever comes first of a failed start, the end and the settle time
    // decides; the handler hears only that.
    auto pending = std::make_shared<OutcomeHandler>(std::move(onOutcome));
    // A program that cannot be found fails inside QProcess::start; the
    // handler still runs from the event loop, as for every other outcome.
    auto report = [pending](Outcome outcome) {
        if (!*pending)
            return;
        OutcomeHandler handler = std::move(*pending);
        *pending = nullptr;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [handler = std::move(handler), outcome] { handler(outcome); },
            Qt::QueuedConnection);
    };
    auto ended = [running = m_running, process] {
        --*running;
        process->deleteLater();
    };

    QObject::connect(process, &QProcess::errorOccurred, process,
                     [report, ended](QProcess::ProcessError error) {
                         // Other errors are followed by finished().
                         if (error != QProcess::FailedToStart)
                             return;
                         report(Outcome::CannotStart);
                         ended();
                     });
    QObject::connect(process, &QProcess::finished, process,
                     [report, ended](int exitCode, QProcess::ExitStatus status) {
                         const bool succeeded = status == QProcess::NormalExit && exitCode == 0;
                         report(succeeded ? Outcome::Started : Outcome::Failed);
                         ended();
                     });
    m_settleTimer(process, [report] { report(Outcome::Started); });

    ++*m_running;
    process->start(program, arguments);
}

}  // namespace vdx
