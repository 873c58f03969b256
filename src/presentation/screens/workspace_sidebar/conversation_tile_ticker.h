#pragma once

#include <QObject>

#include <memory>

namespace vellora {

class Clock;
class ClockTimer;

// The one minute beat the shown task tiles share, so that their ages move on while the window
// sits idle ("just now" turns into "1m", then "2m"). It runs on the injected clock, and only
// while at least one tile is shown.
class ConversationTileTicker final : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 intervalMs = 60'000;

    explicit ConversationTileTicker(Clock& clock, QObject* parent = nullptr);
    ~ConversationTileTicker() override;

    Clock& clock() const { return m_clock; }

    // A shown tile holds one subscription; the beat stops with the last one.
    void subscribe();
    void unsubscribe();
    bool isRunning() const;

signals:
    void ticked();

private:
    void onTimeout();

    Clock& m_clock;
    std::unique_ptr<ClockTimer> m_timer;
    int m_subscribers = 0;
};

} // namespace vellora
