/*
 * Draws and animates the tab-shaped button that enters notepad mode. The constructor ties the
 * ClockAnimation's frames to repaints. Hover, keyboard focus and enable changes all go through
 * followHighlight, which sets a new start and target and starts or finishes the animation.
 * paintEvent reads shownHighlight to blend the fill, outline and icon colours. sizeHint and
 * placeTopCentreAt add the shadow's margins around the fixed surface size, and paintEvent removes
 * the same margins, so all three agree on where the surface is.
 */
#include "presentation/screens/notepad_mode/notepad_mode_entry_button.h"

#include "presentation/theme/app_soft_shadows.h"
#include "presentation/theme/app_text_font.h"
#include "presentation/theme/argb_color.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/clock_animation.h"

#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>

namespace vellora {

namespace {

// Used both for the tab's bottom corners and as the shadow's corner radius, so the shadow's
// rounding matches the surface.
constexpr double bottomRadius = 13;
constexpr double entryOutlineWidth = 0.75;
constexpr int entryIconSize = 14;
constexpr int entryIconGap = 6;

QColor blend(quint32 from, quint32 to, double t)
{
    return QColor::fromRgba(argb::lerp(from, to, t));
}

AppShadow surfaceShadow(const AppThemeData& theme)
{
    // The theme's shadow colour at 12% alpha, offset 2 px downwards.
    return AppShadow{argb::withAlphaFraction(theme.colorScheme.shadow, 0.12), 6, 0, QPointF(0, 2)};
}

QMargins entryShadowRoom(const AppThemeData& theme)
{
    // Room the shadow needs around the surface, computed from the same shadow that paintEvent
    // draws.
    return appSoftShadowPixelMargins({surfaceShadow(theme)});
}

// Square top corners, rounded bottom ones: a tab hanging from the edge above.
QPainterPath tabPath(const QRectF& r)
{
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.topRight());
    path.lineTo(r.right(), r.bottom() - bottomRadius);
    // The first arc starts at 0° (the right edge) and sweeps clockwise to 270° (the bottom edge).
    // The second arc continues from 270° to 180° (the left edge).
    path.arcTo(QRectF(r.right() - 2 * bottomRadius, r.bottom() - 2 * bottomRadius, 2 * bottomRadius,
                      2 * bottomRadius),
               0, -90);
    path.lineTo(r.left() + bottomRadius, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * bottomRadius, 2 * bottomRadius, 2 * bottomRadius),
               270, -90);
    path.closeSubpath();
    return path;
}

} // namespace

NotepadModeEntryButton::NotepadModeEntryButton(Clock& clock, QWidget* parent)
    : QAbstractButton(parent)
    , m_highlight(std::make_unique<ClockAnimation>(clock, highlightMs))
{
    setObjectName(key);
    setToolTip(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    connect(m_highlight.get(), &ClockAnimation::frame, this, qOverload<>(&QWidget::update));
}

NotepadModeEntryButton::~NotepadModeEntryButton() = default;

void NotepadModeEntryButton::setTheme(const AppThemeData& theme)
{
    m_theme = theme;
    update();
}

QSize NotepadModeEntryButton::sizeHint() const
{
    return QRect(QPoint(), surfaceSize).marginsAdded(entryShadowRoom(m_theme)).size();
}

void NotepadModeEntryButton::placeTopCentreAt(const QPoint& point)
{
    // Example: a point at (400, 0) gives a surface left of 400 − 58 = 342, so the 116-px surface
    // is centred on x = 400.
    const QRect surface(QPoint(point.x() - surfaceSize.width() / 2, point.y()), surfaceSize);
    setGeometry(surface.marginsAdded(entryShadowRoom(m_theme)));
}

bool NotepadModeEntryButton::isHighlighted() const
{
    // A disabled button is never highlighted, even while hovered or focused.
    return isEnabled() && (m_hovered || m_focusHighlighted);
}

double NotepadModeEntryButton::shownHighlight() const
{
    // Linear blend from m_from to m_to. For example, m_from 0.4, m_to 1 and progress 0.5 give 0.7.
    return m_from + (m_to - m_from) * m_highlight->progress();
}

void NotepadModeEntryButton::followHighlight(bool animate)
{
    const double target = isHighlighted() ? 1.0 : 0.0;
    // Nothing to do if the target is unchanged. An animated call leaves a running or finished run
    // alone. A snapping call still has to finish a run that is in progress.
    if (target == m_to && (animate || !m_highlight->isRunning()))
        return;
    // Animated runs start from the value on screen, so a quick leave and re-enter reverses
    // smoothly. A snap sets m_from to the target, so the shown value equals the target whatever
    // the progress.
    m_from = animate ? shownHighlight() : target;
    m_to = target;
    if (animate)
        m_highlight->start();
    else
        m_highlight->finish();
    update();
}

void NotepadModeEntryButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    followHighlight(true);
    QAbstractButton::enterEvent(event);
}

void NotepadModeEntryButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    followHighlight(true);
    QAbstractButton::leaveEvent(event);
}

void NotepadModeEntryButton::focusInEvent(QFocusEvent* event)
{
    // Qt tells no "focus highlight" mode: focus reached by the keyboard stands for it.
    m_focusHighlighted =
        event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    followHighlight(true);
    QAbstractButton::focusInEvent(event);
}

void NotepadModeEntryButton::focusOutEvent(QFocusEvent* event)
{
    m_focusHighlighted = false;
    followHighlight(true);
    QAbstractButton::focusOutEvent(event);
}

void NotepadModeEntryButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        followHighlight(isEnabled());
    QAbstractButton::changeEvent(event);
}

void NotepadModeEntryButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : disabledOpacity);
    const MaterialColorScheme& colors = m_theme.colorScheme;
    const bool dark = m_theme.isDark();
    const double t = shownHighlight();
    // The painted surface is the widget minus the shadow margins that sizeHint added.
    const QRectF surface = QRectF(rect()).marginsRemoved(QMarginsF(entryShadowRoom(m_theme)));
    const QPainterPath path = tabPath(surface);
    paintSoftShadows(painter, surface, bottomRadius, {surfaceShadow(m_theme)});
    const quint32 restingFill = argb::withAlphaFraction(colors.surface, dark ? 0.92 : 0.88);
    const quint32 litFill = argb::lerp(colors.surface, colors.primary, dark ? 0.22 : 0.12);
    // At t = 0 this is the translucent surface; at t = 1 it is the surface tinted towards primary
    // (22% in dark themes, 12% in light ones).
    painter.fillPath(path, blend(restingFill, litFill, t));
    painter.setPen(QPen(blend(argb::withAlphaFraction(colors.outline, 0.4), colors.primary, t),
                        entryOutlineWidth));
    painter.drawPath(path);

    const QFont font = appTextFont(this->font(), [this] {
        AppTextStyle style = m_theme.textTheme.labelSmall;
        style.weight = 600;
        style.letterSpacing = 0.1;
        return style;
    }());
    const QFontMetricsF metrics(font);
    const QString text = QStringLiteral("Notepad");
    const double textWidth = metrics.horizontalAdvance(text);
    // The icon, gap and text are centred as one group on the surface.
    const double contentWidth = entryIconSize + entryIconGap + textWidth;
    const double left = surface.center().x() - contentWidth / 2;
    const QRectF icon(left, surface.center().y() - entryIconSize / 2.0, entryIconSize,
                      entryIconSize);
    // Even when fully lit, the icon moves only 45% of the way towards primary.
    app_icon::paint(painter, icon, u"edit_note",
                    blend(colors.onSurfaceVariant, colors.primary, 0.45 * t));
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(colors.onSurface));
    painter.drawText(
        QRectF(icon.right() + entryIconGap, surface.top(), textWidth + 1, surface.height()),
        Qt::AlignVCenter | Qt::AlignLeft, text);
}

} // namespace vellora

#include "moc_notepad_mode_entry_button.cpp"
