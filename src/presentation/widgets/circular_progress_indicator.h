#pragma once

#include <QColor>
#include <QWidget>

#include <memory>

namespace vellora {

class Clock;
class ClockTimer;

// A small spinning arc for work of unknown length. It turns on the clock's frames only while it
// is shown.
class CircularProgressIndicator final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int frameIntervalMs = 16;
    static constexpr int turnMs = 1000;

    CircularProgressIndicator(Clock& clock, qreal diameter, qreal strokeWidth,
                              QWidget* parent = nullptr);
    ~CircularProgressIndicator() override;

    void setColor(const QColor& color);
    QColor color() const { return m_color; }
    bool isSpinning() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Clock& m_clock;
    std::unique_ptr<ClockTimer> m_frames;
    qreal m_diameter;
    qreal m_strokeWidth;
    QColor m_color;
};

} // namespace vellora
