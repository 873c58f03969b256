#pragma once

#include <QPainter>
#include <QWidget>

#include <utility>

namespace vellora {

// A widget whose whole look is one value painter (a small value type with `paint(QPainter&,
// const QRectF&)` and `operator==`): setting an equal painter again does not repaint.
template<typename Painter>
class ValuePaintedWidget final : public QWidget
{
public:
    explicit ValuePaintedWidget(QWidget* parent = nullptr)
        : QWidget(parent)
    {}

    const Painter& painter() const { return m_painter; }
    void setPainter(Painter painter)
    {
        if (painter == m_painter)
            return;
        m_painter = std::move(painter);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_painter.paint(painter, QRectF(rect()));
    }

private:
    Painter m_painter;
};

} // namespace vellora
