// SPDX-FileCopyrightText: 2026 The Vellumdex developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace vdx::testing {

// How a child process ended, and the report it sent back before it did.
struct ChildEnd {
    int status = 0;
    std::string report;

    bool exited(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
    bool killedBy(int signalNumber) const { return WIFSIGNALED(status) && WTERMSIG(status) == signalNumber; }
    std::string describe() const
    {
        if (WIFEXITED(status))
            return "exited with " + std::to_string(WEXITSTATUS(status)) +
                (report.empty() ? "" : ": " + report);
        if (WIFSIGNALED(status))
            return std::string("killed by ") + ::strsignal(WTERMSIG(status));
        return "status " + std::to_string(status);
    }
};

// A forked copy of the test process that runs one function and ends with
// its result as exit code. What the function puts in report reaches the
// parent through a pipe once it returns; a child killed on the way sends
// nothing. The child never returns into the test framework.
class Child {
public:
    using Body = std::function<int(std::string& report)>;

    explicit Child(const Body& body)
    {
        int ends[2];
        if (::pipe(ends) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ends[0]);
            std::string report;
            int code = 99;
            try {
                code = body(report);
            } catch (const std::exception& failure) {
                report = std::string("exception: ") + failure.what();
            } catch (...) {
                report = "exception";
            }
            for (size_t done = 0; done < report.size();) {
                const ssize_t put = ::write(ends[1], report.data() + done, report.size() - done);
                if (put <= 0 && errno != EINTR)
                    break;
                if (put > 0)
                    done += size_t(put);
            }
            ::_exit(code);
        }
        ::close(ends[1]);
        m_report = ends[0];
        if (m_pid < 0) {
            ::close(m_report);
            m_report = -1;
        }
    }

    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    ~Child()
    {
        if (m_pid > 0 && !m_reaped)
            ::kill(m_pid, SIGKILL);
        if (m_pid > 0)
            wait();
    }

    bool started() const { return m_pid > 0; }

    // Whether the child has not ended yet (without waiting for it).
    bool running()
    {
        if (m_pid <= 0)
            return false;
        int status = 0;
        const pid_t got = ::waitpid(m_pid, &status, WNOHANG);
        if (got == 0)
            return true;
        m_end.status = status;
        m_reaped = true;
        return false;
    }

    // Reads the report to its end and waits for the child.
    ChildEnd wait()
    {
        if (m_report >= 0) {
            char buffer[4096];
            for (;;) {
                const ssize_t got = ::read(m_report, buffer, sizeof buffer);
                if (got < 0 && errno == EINTR)
                    continue;
                if (got <= 0)
                    break;
                m_end.report.append(buffer, size_t(got));
            }
            ::close(m_report);
            m_report = -1;
        }
        if (m_pid > 0 && !m_reaped) {
            int status = 0;
            while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
            }
            m_end.status = status;
        }
        m_pid = -1;
        return m_end;
    }

private:
    pid_t m_pid = -1;
    int m_report = -1;
    bool m_reaped = false;
    ChildEnd m_end;
};

// Runs body in a child and waits for it.
inline ChildEnd RunChild(const Child::Body& body)
{
    Child child(body);
    return child.wait();
}

}  // namespace vdx::testing
