/*
 * Lays out a primary widget, a 1 px divider and a trailing widget in a row, and paints a rounded,
 * outlined background behind them. Entering and leaving drive an animation of m_progress between 0
 * and 1. Each step recolours the divider and repaints, and lineColor/backgroundColor blend the
 * resting colours towards the hover colours by that progress. setTheme takes its colours from an
 * AppThemeData, or from the palette when given null.
 */
#include "app_split_button_surface.h"

#include "presentation/theme/app_theme_data.h"
#include "presentation/theme/app_theme_token_access.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace vellora {

namespace {

constexpr qreal splitButtonRadius = 10;

// Straight interpolation of each channel, alpha included: t = 0 gives `from`, t = 1 gives `to`,
// and a red of 0.2 towards 1.0 at t = 0.5 gives 0.6.
QColor blendColors(const QColor& from, const QColor& to, qreal t)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t),
                            float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}

} // namespace

AppSplitButtonSurface::AppSplitButtonSurface(QWidget* primary, QWidget* trailing,
                                             bool expandPrimary, QWidget* parent)
    : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    auto* row = new QHBoxLayout(this);
    // The 1 px margin keeps the parts inside the 1 px outline drawn in paintEvent.
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);
    // With stretch 1 the primary part takes all spare width.
    row->addWidget(primary, expandPrimary ? 1 : 0);
    m_divider = new QWidget(this);
    m_divider->setFixedSize(1, 26);
    m_divider->setAutoFillBackground(true);
    row->addWidget(m_divider, 0, Qt::AlignVCenter);
    row->addWidget(trailing);
    if (!expandPrimary)
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);

    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(140);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    // The divider fills itself from its Window colour, so the colour has to be set again on every
    // step for the divider to follow the outline.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toReal();
        QPalette dividerColors = m_divider->palette();
        dividerColors.setColor(QPalette::Window, lineColor());
        m_divider->setPalette(dividerColors);
        update();
    });
    // Called only after m_divider exists, because setTheme writes its palette; this also gives
    // every colour a value before the first paint.
    setTheme(nullptr);
}

void AppSplitButtonSurface::setTheme(const AppThemeData* theme)
{
    if (theme) {
        m_outline = QColor::fromRgba(theme->colorScheme.outline);
        m_primary = QColor::fromRgba(theme->colorScheme.primary);
        m_surface = QColor::fromRgba(theme->colorScheme.surface);
        m_subtleSelection = QColor::fromRgba(appSubtleSelectionSurface(*theme));
    } else {
        m_outline = palette().color(QPalette::Mid);
        m_primary = palette().color(QPalette::Highlight);
        m_surface = palette().color(QPalette::Base);
        m_subtleSelection = palette().color(QPalette::AlternateBase);
    }
    QPalette dividerColors = m_divider->palette();
    dividerColors.setColor(QPalette::Window, lineColor());
    m_divider->setPalette(dividerColors);
    update();
}

void AppSplitButtonSurface::setPartsInset(int inset)
{
    layout()->setContentsMargins(inset, inset, inset, inset);
}

QColor AppSplitButtonSurface::lineColor() const
{
    // The outline moves at most 55 % towards the primary colour: 0.55 when fully hovered, 0.275
    // halfway.
    return blendColors(m_outline, m_primary, 0.55 * m_progress);
}

QColor AppSplitButtonSurface::backgroundColor() const
{
    // The fill moves at most 80 % towards the selection surface.
    return blendColors(m_surface, m_subtleSelection, 0.8 * m_progress);
}

void AppSplitButtonSurface::enterEvent(QEnterEvent* event)
{
    setHovered(true);
    QWidget::enterEvent(event);
}

void AppSplitButtonSurface::leaveEvent(QEvent* event)
{
    setHovered(false);
    QWidget::leaveEvent(event);
}

void AppSplitButtonSurface::setHovered(bool hovered)
{
    // A repeated enter or leave with no change does not restart the animation.
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    m_animation->stop();
    // Starts from the current progress, so leaving at 0.6 animates 0.6 → 0 over the full 140 ms
    // without a jump.
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(hovered ? 1.0 : 0.0);
    m_animation->start();
}

void AppSplitButtonSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset centres the 1 px pen on pixel rows inside the widget, so the outline is
    // neither clipped nor blurred.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), splitButtonRadius,
                         splitButtonRadius);
    painter.fillPath(shape, backgroundColor());
    painter.setPen(QPen(lineColor(), 1));
    painter.drawPath(shape);
}

} // namespace vellora
