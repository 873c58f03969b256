/*
 * Builds a hue-saturation-value picker from two private child widgets that read the parent's hue,
 * saturation and value to place their markers. On a press or a left-button drag, a child computes
 * the new colour and calls the picker's private moveTo. That call stores the colour, repaints both
 * children and emits colorChanged as ARGB. A release on either child emits changeEnded. setColor
 * is the silent path for callers: it updates the state and repaints without emitting anything.
 */
#include "presentation/status_colors/status_color_picker.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vellora {
namespace {

void paintPickerMarker(QPainter& painter, QPointF centre, double radius, const QRectF& area)
{
    // The centre is clamped into the widget, so at saturation 1 or hue 360 the marker sits on the
    // edge. Part of it then falls outside the widget.
    centre.setX(std::clamp(centre.x(), area.left(), area.right()));
    centre.setY(std::clamp(centre.y(), area.top(), area.bottom()));
    painter.setPen(Qt::NoPen);
    // The marker is a filled disc 2 px larger than the radius, then a 3-px white ring, then a 1-px
    // ring over the ring's middle.
    painter.setBrush(QColor::fromRgba(0x260E1628));
    painter.drawEllipse(centre, radius + 2, radius + 2);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 3));
    painter.drawEllipse(centre, radius, radius);
    painter.setPen(QPen(QColor::fromRgba(0x6612161C), 1));
    painter.drawEllipse(centre, radius, radius);
}

} // namespace

// The saturation-value square: white to the pure hue across, darkening to black downwards.
class StatusColorSpectrum final : public QWidget
{
public:
    explicit StatusColorSpectrum(StatusColorPicker* picker)
        : QWidget(picker)
        , m_picker(picker)
    {
        setObjectName(QStringLiteral("status-color-spectrum"));
        setMinimumSize(160, 160);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setCursor(Qt::CrossCursor);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }
    QSize sizeHint() const override { return {360, 360}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area = rect();
        QPainterPath shape;
        shape.addRoundedRect(area, 24, 24);
        painter.setClipPath(shape);
        QLinearGradient across(area.topLeft(), area.topRight());
        across.setColorAt(0, Qt::white);
        across.setColorAt(1, QColor::fromHsvF(float(m_picker->hue() / 360.0), 1, 1));
        painter.fillRect(area, across);
        QLinearGradient down(area.topLeft(), area.bottomLeft());
        down.setColorAt(0, Qt::transparent);
        down.setColorAt(1, Qt::black);
        painter.fillRect(area, down);
        painter.setClipping(false);
        // The marker sits at x = saturation × width and y = (1 − value) × height. For example,
        // saturation 0.5 and value 0.25 on a 360-px square give (180, 270). Clipping is off here
        // so an edge marker isn't cut by the rounded corners.
        paintPickerMarker(
            painter, QPointF(m_picker->saturation() * width(), (1 - m_picker->value()) * height()),
            12, area);
    }
    void mousePressEvent(QMouseEvent* event) override { moveTo(event->position()); }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (event->buttons() & Qt::LeftButton)
            moveTo(event->position());
    }
    // Every release ends the change, even one after a bare click, so the caller saves then too.
    void mouseReleaseEvent(QMouseEvent*) override { emit m_picker->changeEnded(); }

private:
    void moveTo(QPointF at)
    {
        // This is the inverse of the marker mapping, clamped so drags outside the square stop at
        // its edges. max(…, 1) avoids dividing by zero before layout.
        const double saturation = std::clamp(at.x() / std::max(width(), 1), 0.0, 1.0);
        const double value = std::clamp(1.0 - at.y() / std::max(height(), 1), 0.0, 1.0);
        m_picker->moveTo(m_picker->hue(), saturation, value);
    }

    StatusColorPicker* m_picker;
};

// The hue bar: red through the spectrum and back to red.
class StatusHueSlider final : public QWidget
{
public:
    explicit StatusHueSlider(StatusColorPicker* picker)
        : QWidget(picker)
        , m_picker(picker)
    {
        setObjectName(QStringLiteral("status-color-hue-slider"));
        setFixedHeight(24);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area = rect();
        static constexpr quint32 stops[] = {0xFFFF3B30, 0xFFFF9500, 0xFFFFCC00,
                                            0xFF34C759, 0xFF00C7BE, 0xFF007AFF,
                                            0xFF5856D6, 0xFFFF2D55, 0xFFFF3B30};
        QLinearGradient gradient(area.topLeft(), area.topRight());
        // The nine stops sit at i / 8, from 0 to 1; the first and last colours are the same, so
        // the bar's ends match.
        for (int i = 0; i < 9; ++i)
            gradient.setColorAt(i / 8.0, QColor::fromRgba(stops[i]));
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawRoundedRect(area, area.height() / 2, area.height() / 2);
        paintPickerMarker(painter, QPointF(m_picker->hue() / 360.0 * width(), height() / 2.0), 10,
                          area);
    }
    void mousePressEvent(QMouseEvent* event) override { moveTo(event->position().x()); }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (event->buttons() & Qt::LeftButton)
            moveTo(event->position().x());
    }
    void mouseReleaseEvent(QMouseEvent*) override { emit m_picker->changeEnded(); }

private:
    void moveTo(double x)
    {
        const double fraction = std::clamp(x / std::max(width(), 1), 0.0, 1.0);
        // fmod turns the right end (fraction 1, hue 360) back into 0. On a 300-px bar, x = 150
        // gives hue 180.
        m_picker->moveTo(std::fmod(fraction * 360.0, 360.0), m_picker->saturation(),
                         m_picker->value());
    }

    StatusColorPicker* m_picker;
};

StatusColorPicker::StatusColorPicker(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    m_spectrum = new StatusColorSpectrum(this);
    m_hueSlider = new StatusHueSlider(this);
    layout->addWidget(m_spectrum);
    layout->addWidget(m_hueSlider);
    // The maximum width matches the spectrum's 360-px size hint; heightForWidth keeps the spectrum
    // square as it narrows.
    setMaximumWidth(360);
}

void StatusColorPicker::setColor(double hue, double saturation, double value)
{
    // There is no range check here and no signal, so a caller's own setColor never echoes back
    // through colorChanged.
    m_hue = hue;
    m_saturation = saturation;
    m_value = value;
    update();
    m_spectrum->update();
    m_hueSlider->update();
}

void StatusColorPicker::moveTo(double hue, double saturation, double value)
{
    setColor(hue, saturation, value);
    emit colorChanged(QColor::fromHsvF(float(hue / 360.0), float(saturation), float(value)).rgba());
}

} // namespace vellora

#include "moc_status_color_picker.cpp"
