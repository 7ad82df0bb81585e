#pragma once

#include <QString>
#include <QStringList>

namespace vdx {

// Starts a program as a separate process without waiting for it. The
// arguments go to the program as they are: no shell sees them.
class ProcessStarter {
public:
    virtual ~ProcessStarter() = default;
    // False when the program could not be started.
    virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;
};

class QtProcessStarter final : public ProcessStarter {
public:
    bool startDetached(const QString& program, const QStringList& arguments) override;
};

}  // namespace vdx
