#pragma once

#include <QObject>
#include <QString>

#include <map>

namespace vellora::test {

class ManualClock;

// Counts what wakes the UI thread while it lives: layout requests, repaints, queued calls and
// timer events, by the class of the object they reach. A screen left alone while nothing
// changes must cause none of them.
class EventLoopWakeCounter final : public QObject
{
public:
    EventLoopWakeCounter();
    ~EventLoopWakeCounter() override;

    int total() const;
    // One line per kind of event and receiver with its count; empty when nothing woke.
    QString summary() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::map<QString, int> m_counts;
};

// What one quiet second brought: the event loop's wake-ups and the clock's timers that fired.
struct QuietSecond
{
    int wakeUps = 0;
    quint64 clockTimersFired = 0;
    QString summary;
};

// Lets every pending event and every timer due within a minute of `clock` run first, then moves
// `clock` one second ahead in frame-sized steps, running the event loop after each, and counts
// what woke it. Nothing waits on the wall clock.
QuietSecond watchQuietSecond(ManualClock& clock);

} // namespace vellora::test
