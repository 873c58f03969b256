/*
 * Supplies the real clock and QTimer-based timers. Each QtClockTimer records an absolute deadline,
 * then arms its single-shot timer for at most m_longestStep milliseconds at a time. On each
 * timeout it calls the callback only once the deadline has expired; otherwise it re-arms for what
 * remains.
 */
#include "clock.h"

#include "time_utils.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace vellora {

namespace {

class QtClockTimer final : public ClockTimer
{
public:
    QtClockTimer(QObject* context, std::function<void()> onTimeout,
                 std::chrono::milliseconds longestStep)
        : m_longestStep(std::clamp<qint64>(longestStep.count(), 1, std::numeric_limits<int>::max()))
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        // The timer lives on the creating thread; the callback is delivered in context's thread.
        QObject::connect(&m_timer, &QTimer::timeout, context,
                         [this, callback = std::move(onTimeout)] {
                             if (m_due.hasExpired())
                                 callback();
                             else
                                 armNextStep();
                         });
    }

    void start(qint64 intervalMs) override
    {
        m_due = QDeadlineTimer(qMax<qint64>(0, intervalMs), Qt::PreciseTimer);
        armNextStep();
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    void armNextStep()
    {
        // Negative only for a deadline that never comes.
        const qint64 remaining = m_due.remainingTime();
        m_timer.start(
            static_cast<int>(remaining < 0 ? m_longestStep : qMin(remaining, m_longestStep)));
    }

    qint64 m_longestStep;
    QDeadlineTimer m_due;
    QTimer m_timer;
};

} // namespace

qint64 SystemClock::nowMs() const
{
    return vellora::nowMs();
}

SystemClock::SystemClock(std::chrono::milliseconds longestStep)
    : m_longestStep(longestStep)
{}

std::unique_ptr<ClockTimer> SystemClock::createTimer(QObject* context,
                                                     std::function<void()> onTimeout)
{
    return std::make_unique<QtClockTimer>(context, std::move(onTimeout), m_longestStep);
}

} // namespace vellora
