/*
 * Waits for one child process with limits on both time and captured output, and hands the result
 * out through a future. BoundedProcessWaiter makes a shared BoundedProcessWait for each process
 * and keeps it in a list. Each wait registers three timers and the process callbacks, and each of
 * them holds only a weak pointer, so events for an erased wait are dropped. A wait moves from
 * running to killed on the exit timeout, then to draining once the exit is seen or the kill grace
 * runs out, then to done. Ending fills the result and finishes the promise once.
 */
#include "bounded_process_output.h"

#include "core/utils/clock.h"

#include <QPromise>

namespace vellora {

class BoundedProcessWait : public std::enable_shared_from_this<BoundedProcessWait>
{
public:
    BoundedProcessWait(std::unique_ptr<LinuxAppImageUpdateProcess> process,
                       const ProcessWaitLimits& limits)
        : m_process(std::move(process))
        , m_limits(limits)
    {}

    QFuture<CheckProcessResult> start(Clock& clock, QObject* context)
    {
        m_promise.start();
        // The waiter owns this object; callbacks only look it up.
        const std::weak_ptr<BoundedProcessWait> weak = weak_from_this();
        // Turns a member pointer into a callback that calls it only while the wait is still alive.
        // The waiter's list holds the strong reference, so once it erases or drops the wait, late
        // timer or process events do nothing.
        const auto call = [weak](auto member) {
            return [weak, member](auto&&... args) {
                if (const auto self = weak.lock())
                    ((*self).*member)(std::forward<decltype(args)>(args)...);
            };
        };
        m_exitTimer = clock.createTimer(context, call(&BoundedProcessWait::onExitTimeout));
        m_graceTimer = clock.createTimer(context, call(&BoundedProcessWait::onKillGraceOver));
        m_outputTimer = clock.createTimer(context, call(&BoundedProcessWait::onOutputGraceOver));
        m_process->setCallbacks({
            .output = call(&BoundedProcessWait::append),
            .outputClosed = call(&BoundedProcessWait::onOutputClosed),
            .exited = call(&BoundedProcessWait::onExited),
        });
        // Only the exit timer starts here. The kill grace timer starts on timeout, and the output
        // timer starts once draining begins.
        m_exitTimer->start(m_limits.exitTimeout.count());
        return m_promise.future();
    }

private:
    enum class Phase
    {
        running,
        killed,
        draining,
        done,
    };

    struct Stream
    {
        QByteArray bytes;
        bool truncated = false;
        bool open = true;
    };

    Stream& stream(ProcessStream which)
    {
        return which == ProcessStream::standardOutput ? m_stdout : m_stderr;
    }

    void append(ProcessStream which, const QByteArray& bytes)
    {
        Stream& target = stream(which);
        // Example with the default 16384-byte limit: holding 16000 bytes, a 500-byte chunk gives
        // room 384, so 384 bytes are kept and truncated is set. Later chunks see room 0, so qMax
        // keeps left() at zero and they are read but add nothing.
        const qint64 room = m_limits.maxOutputBytes - target.bytes.size();
        if (bytes.size() > room) {
            target.truncated = true;
            target.bytes += bytes.left(qMax<qint64>(0, room));
        } else {
            target.bytes += bytes;
        }
    }

    void onOutputClosed(ProcessStream which)
    {
        stream(which).open = false;
        // A stream that closes before draining is only marked closed, because the end still waits
        // for the exit. While draining, the last closure ends the wait without waiting for the
        // output timer.
        if (m_phase == Phase::draining && !m_stdout.open && !m_stderr.open)
            end();
    }

    void onExited(std::optional<int> code)
    {
        // Ignored once draining or done, so an exit that arrives after the kill grace has run out
        // does not change the result.
        if (m_phase != Phase::running && m_phase != Phase::killed)
            return;
        m_result.exitCode = code;
        m_exitTimer->stop();
        m_graceTimer->stop();
        drain();
    }

    void onExitTimeout()
    {
        if (m_phase != Phase::running)
            return;
        m_phase = Phase::killed;
        m_result.timedOut = true;
        // killed records whether the kill signal went out. The exit code still comes from onExited
        // if the process dies within killGrace.
        m_result.killed = m_process->kill();
        m_graceTimer->start(m_limits.killGrace.count());
    }

    void onKillGraceOver()
    {
        if (m_phase != Phase::killed)
            return;
        // The process reported no exit within the grace, so the result carries no exit code.
        m_result.exitCode.reset();
        drain();
    }

    void drain()
    {
        // Both exit paths come here. If both streams are already closed, the wait ends at once;
        // otherwise they get outputGrace to close.
        m_phase = Phase::draining;
        if (!m_stdout.open && !m_stderr.open)
            end();
        else
            m_outputTimer->start(m_limits.outputGrace.count());
    }

    void onOutputGraceOver()
    {
        if (m_phase != Phase::draining)
            return;
        end();
    }

    static BoundedProcessOutput finished(const Stream& stream, const char* stillOpenText)
    {
        // A stream still open at the end is reported as the fixed placeholder text, marked
        // truncated, instead of its partial bytes.
        if (stream.open)
            return {QString::fromLatin1(stillOpenText), true};
        return {QString::fromUtf8(stream.bytes), stream.truncated};
    }

    void end()
    {
        m_phase = Phase::done;
        m_result.standardOutput = finished(m_stdout, "<stdout still open after update check>");
        m_result.standardError = finished(m_stderr, "<stderr still open after update check>");
        // Stopping all three timers keeps a pending timeout from firing into a finished wait; each
        // handler's phase check would also ignore it.
        m_exitTimer->stop();
        m_graceTimer->stop();
        m_outputTimer->stop();
        m_promise.addResult(m_result);
        m_promise.finish();
    }

public:
    bool isDone() const { return m_phase == Phase::done; }

private:
    std::unique_ptr<LinuxAppImageUpdateProcess> m_process;
    ProcessWaitLimits m_limits;
    QPromise<CheckProcessResult> m_promise;
    std::unique_ptr<ClockTimer> m_exitTimer;
    std::unique_ptr<ClockTimer> m_graceTimer;
    std::unique_ptr<ClockTimer> m_outputTimer;
    Stream m_stdout;
    Stream m_stderr;
    CheckProcessResult m_result;
    Phase m_phase = Phase::running;
};

BoundedProcessWaiter::BoundedProcessWaiter(Clock& clock, QObject* context, ProcessWaitLimits limits)
    : m_clock(clock)
    , m_context(context)
    , m_limits(limits)
{}

BoundedProcessWaiter::~BoundedProcessWaiter() = default;

QFuture<CheckProcessResult>
BoundedProcessWaiter::wait(std::unique_ptr<LinuxAppImageUpdateProcess> process)
{
    // Ended waits go here, never from inside their own callbacks.
    std::erase_if(m_waits, [](const auto& wait) { return wait->isDone(); });
    // make_shared is needed here because start takes weak_from_this, which is empty for an object
    // that no shared_ptr owns.
    auto wait = std::make_shared<BoundedProcessWait>(std::move(process), m_limits);
    m_waits.push_back(wait);
    return wait->start(m_clock, m_context);
}

} // namespace vellora
