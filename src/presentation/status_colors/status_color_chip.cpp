/*
 * Builds a status chip whose drawing is all done by the painter value it holds: the constructor
 * copies the display label and selectability into it, theme and look changes overwrite parts of it
 * and ask for a new size and a repaint, and paintEvent hands it the whole widget rect. For a
 * checkable chip, each toggle runs an animation of the painter's selection amount towards 1 or 0,
 * and every animated value repaints.
 */
#include "presentation/status_colors/status_color_chip.h"

#include "core/dialog_status.h"

#include <QPainter>

namespace vellora {

StatusColorChip::StatusColorChip(const QString& status, bool selectable, QWidget* parent)
    : QAbstractButton(parent)
    , m_status(status)
{
    setText(DialogStatus::displayLabel(status));
    m_painter.label = text();
    m_painter.selectable = selectable;
    setCheckable(selectable);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(selectable ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(selectable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    m_animation.setDuration(180);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_painter.selection = value.toDouble();
        update();
    });
    // Starting from the painter's current selection amount rather than from 0 or 1 lets a toggle
    // during a running animation turn back smoothly instead of jumping.
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        m_animation.stop();
        m_animation.setStartValue(m_painter.selection);
        m_animation.setEndValue(on ? 1.0 : 0.0);
        m_animation.start();
    });
}

void StatusColorChip::setTheme(const AppThemeData& theme)
{
    const StatusColorTagLook look = StatusColorTagLook::fromTheme(theme, font());
    if (look == m_painter.look)
        return;
    m_painter.look = look;
    updateGeometry();
    update();
}

void StatusColorChip::setLook(const StatusColorVisual& visual, bool isDefault)
{
    // The accessible name is set before the early return, so it follows the default flag on every
    // call, even when the look itself is unchanged.
    setAccessibleName(text() +
                      (isDefault ? QStringLiteral(", Default") : QStringLiteral(", Custom")));
    if (visual == m_painter.visual && isDefault == m_painter.isDefault)
        return;
    m_painter.visual = visual;
    m_painter.isDefault = isDefault;
    updateGeometry();
    update();
}

void StatusColorChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_painter.paint(painter, QRectF(rect()));
}

} // namespace vellora
