#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QLabel;
class QWidget;

namespace vellora {

class Clock;
class ClockTimer;
struct AppThemeData;

// Shows a text bubble above `target` once the pointer has rested on it for 350 ms, and removes
// it when the pointer leaves, the target is hidden or rebound, or the hint goes. The bubble is
// a child of the target's window that lets every pointer event through, so it never blocks a
// click on what lies below it nor disturbs that view's hover; it follows the target when the
// target moves (a scrolled column).
class KanbanHoverHint final : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 showDelayMs = 350;

    KanbanHoverHint(QWidget& target, Clock& clock);
    ~KanbanHoverHint() override;

    // The bubble's text, read when it shows: a board rebinds hundreds of cards a change, and
    // hardly ever shows one's bubble.
    void setMessage(std::function<QString()> message) { m_message = std::move(message); }
    void setTheme(const AppThemeData& theme);
    // Waiting or shown → idle, as when the pointer leaves.
    void dismiss();

    // The shown bubble, else null.
    QLabel* bubble() const { return m_bubble; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show();
    void place();

    QWidget& m_target;
    std::unique_ptr<ClockTimer> m_timer;
    std::function<QString()> m_message;
    QString m_styleSheet;
    QPointer<QLabel> m_bubble;
};

} // namespace vellora
