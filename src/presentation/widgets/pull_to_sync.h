#pragma once

#include "presentation/widgets/pull_to_sync_detector.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractScrollArea;
class QColor;
class QWidget;

namespace vellora {

class Clock;

// Pull-to-sync on a scroll area: a press-drag (a touch drag arrives as one) that pulls the
// area's content 80 px down past its top and lets go runs the action once, and a round spinner
// named "Sync now" shows at the top of `indicatorParent` until the action's future ends. The
// rows under the pointer get their presses as ever; the release of a real pull reaches them as
// a release outside them, so a pull never clicks the row it started on.
class PullToSync final : public QObject
{
    Q_OBJECT

public:
    using Action = std::function<QFuture<void>()>;

    static inline const QString indicatorKey = QStringLiteral("pullToSyncIndicator");
    static constexpr int indicatorSize = 40;
    static constexpr int restingTop = 16;

    PullToSync(QAbstractScrollArea& area, Clock& clock, QWidget& indicatorParent);
    ~PullToSync() override;

    // None turns the gesture off.
    void setAction(Action action);
    // Off while the area shows something other than what syncs (an empty message).
    void setEnabled(bool enabled);
    void setColors(const QColor& spinner, const QColor& surface);

    bool isRunning() const { return m_detector.state() == PullToSyncDetector::State::running; }
    QWidget& indicator() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isActive() const;
    bool isInsideArea(const QObject* object) const;
    bool isAtTop() const;
    void showPull(qreal distance);
    void run();
    void onFinished();

    QAbstractScrollArea& m_area;
    QPointer<QWidget> m_indicator;
    PullToSyncDetector m_detector;
    Action m_action;
    bool m_enabled = true;
    bool m_replacingRelease = false;
    QFutureWatcher<void> m_running;
};

} // namespace vellora
