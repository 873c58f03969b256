#pragma once

#include "linux_appimage_update_seams.h"

#include <QFuture>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class QObject;

namespace vellora {

class Clock;

struct BoundedProcessOutput
{
    QString text;
    bool truncated = false;
};

struct CheckProcessResult
{
    std::optional<int> exitCode;
    bool timedOut = false;
    bool killed = false;
    BoundedProcessOutput standardOutput;
    BoundedProcessOutput standardError;
};

struct ProcessWaitLimits
{
    qint64 maxOutputBytes = 16'384;
    std::chrono::milliseconds exitTimeout{45'000};
    std::chrono::milliseconds killGrace{5'000};
    std::chrono::milliseconds outputGrace{2'000};
};

class BoundedProcessWait;

// Collects a process's two outputs (each up to the byte limit; the rest is read and dropped)
// and waits for its exit code; a process that outlives the time limit is killed. The waiter
// keeps each process until its wait has ended and a later wait starts, or the waiter goes
// (which abandons what still runs: those futures end cancelled). Timers run on `clock` in
// `context`'s thread.
class BoundedProcessWaiter
{
public:
    BoundedProcessWaiter(Clock& clock, QObject* context, ProcessWaitLimits limits = {});
    ~BoundedProcessWaiter();
    BoundedProcessWaiter(const BoundedProcessWaiter&) = delete;
    BoundedProcessWaiter& operator=(const BoundedProcessWaiter&) = delete;

    QFuture<CheckProcessResult> wait(std::unique_ptr<LinuxAppImageUpdateProcess> process);

private:
    Clock& m_clock;
    QObject* m_context;
    ProcessWaitLimits m_limits;
    std::vector<std::shared_ptr<BoundedProcessWait>> m_waits;
};

} // namespace vellora
