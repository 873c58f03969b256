#include "clock.h"

#include "time_utils.h"

#include <QObject>
#include <QTimer>

namespace vellora {

namespace {

class QtClockTimer final : public ClockTimer
{
public:
    QtClockTimer(QObject* context, std::function<void()> onTimeout)
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        // The timer lives on the creating thread; the callback is delivered in context's thread.
        QObject::connect(&m_timer, &QTimer::timeout, context, std::move(onTimeout));
    }

    void start(qint64 intervalMs) override
    {
        m_timer.start(std::chrono::milliseconds(qMax<qint64>(0, intervalMs)));
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

} // namespace

qint64 SystemClock::nowMs() const
{
    return vellora::nowMs();
}

std::unique_ptr<ClockTimer> SystemClock::createTimer(QObject* context,
                                                     std::function<void()> onTimeout)
{
    return std::make_unique<QtClockTimer>(context, std::move(onTimeout));
}

} // namespace vellora
