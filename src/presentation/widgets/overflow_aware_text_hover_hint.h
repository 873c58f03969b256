#pragma once

#include <QFont>
#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;

namespace vellora {

class Clock;
class ClockTimer;

enum class OverflowAwareTextHoverHintPlacement
{
    above,
    below,
};

// Where the bubble of `view` (in the window's coordinates) stands: beside it on the side the
// placement asks for, on the other side when the window has no room for it there, and kept
// inside the window.
QPoint overflowAwareTextHoverHintBubblePosition(const QRect& view, const QSize& bubble,
                                                const QSize& window,
                                                OverflowAwareTextHoverHintPlacement placement);

// Wraps a view that shows a one-line text cut off with an ellipsis: when the pointer rests on
// it for 500 ms and the text really does not fit, a bubble with the full text appears next to
// it, and goes when the pointer leaves. The bubble lets pointer input through.
class OverflowAwareTextHoverHint final : public QWidget
{
    Q_OBJECT

public:
    static constexpr qint64 showDelayMs = 500;

    OverflowAwareTextHoverHint(QWidget* child, Clock& clock, QWidget* parent = nullptr);
    ~OverflowAwareTextHoverHint() override;

    struct Configuration
    {
        QString text;
        QFont font;
        bool enabled = true;
        // Width the child spends on other things (icons, gaps, padding).
        int reservedWidth = 0;
        OverflowAwareTextHoverHintPlacement placement = OverflowAwareTextHoverHintPlacement::above;
        bool operator==(const Configuration&) const = default;
    };
    void setConfiguration(const Configuration& configuration);
    const Configuration& configuration() const { return m_configuration; }

    // The bubble while it is shown.
    QLabel* bubble() const { return m_bubble; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void scheduleShowing();
    void showBubble();
    void hideBubble();
    bool canShow() const;
    bool textIsCut() const;

    Configuration m_configuration;
    std::unique_ptr<ClockTimer> m_timer;
    QPointer<QLabel> m_bubble;
    bool m_hovering = false;
};

} // namespace vellora
