/*
 * Draws a sidebar icon button. Its colours come from the theme once setTheme has run, and from the
 * widget palette before that, and its active state may carry colours the caller gives. Each setter
 * that changes colours calls update, so paintEvent repaints from shownColors. The toggle subclass
 * turns clicks into requests for the opposite value and shows a value only when setValue answers.
 */
#include "presentation/screens/workspace_sidebar/quick_action_button.h"

#include "presentation/theme/app_theme_token_access.h"
#include "presentation/widgets/app_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace vellora {

namespace {

// Opacity of the foreground tint laid over the surface while the button is pressed; hover uses the
// lighter value below.
constexpr qreal pressedInkAlpha = 0.12;
constexpr qreal hoverInkAlpha = 0.08;

} // namespace

QuickActionButtonColors quickActionButtonColors(const AppThemeData& theme, bool active,
                                                const std::optional<QColor>& activeForeground,
                                                const std::optional<QColor>& activeBackground)
{
    if (active)
        return {activeBackground.value_or(QColor::fromRgba(appStrongSelectionSurface(theme))),
                activeForeground.value_or(QColor::fromRgba(theme.colorScheme.primary))};
    return {QColor::fromRgba(appBaseSurfaceColor(theme)),
            QColor::fromRgba(appOnSurfaceVariantColor(theme))};
}

QuickActionButton::QuickActionButton(const QString& key, const QString& iconName,
                                     const QString& toolTip, QWidget* parent)
    : QAbstractButton(parent)
    , m_iconName(iconName)
{
    setObjectName(key);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // Makes Qt repaint when the mouse enters or leaves, which the hover tint in paintEvent relies
    // on.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setToolTipText(toolTip);
}

void QuickActionButton::setTheme(const AppThemeData& theme)
{
    m_theme = theme;
    m_hasTheme = true;
    update();
}

void QuickActionButton::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    update();
}

void QuickActionButton::setActiveColors(std::optional<QColor> foreground,
                                        std::optional<QColor> background)
{
    m_activeForeground = std::move(foreground);
    m_activeBackground = std::move(background);
    update();
}

void QuickActionButton::setToolTipText(const QString& text)
{
    setToolTip(text);
    setAccessibleName(text);
}

QuickActionButtonColors QuickActionButton::shownColors() const
{
    if (m_hasTheme)
        return quickActionButtonColors(m_theme, m_active, m_activeForeground, m_activeBackground);
    // Without a theme, the palette's Midlight and Highlight stand in for the active colours, and
    // any colours the caller gave still take precedence.
    if (m_active)
        return {m_activeBackground.value_or(palette().color(QPalette::Midlight)),
                m_activeForeground.value_or(palette().color(QPalette::Highlight))};
    return {palette().color(QPalette::Base), palette().color(QPalette::ButtonText)};
}

QSize QuickActionButton::sizeHint() const
{
    return {buttonHeight, buttonHeight};
}

QSize QuickActionButton::minimumSizeHint() const
{
    // The width may shrink to the icon's 18 px while the height stays 36.
    return {iconSize, buttonHeight};
}

void QuickActionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QuickActionButtonColors colors = shownColors();
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    painter.setClipPath(shape);
    painter.fillPath(shape, colors.background);
    // Ink shows only on an enabled button, in one fill: a pressed button under the mouse gets the
    // 0.12 tint alone, not 0.12 on top of 0.08.
    if (isEnabled() && (isDown() || underMouse())) {
        QColor ink = colors.foreground;
        ink.setAlphaF(float(isDown() ? pressedInkAlpha : hoverInkAlpha));
        painter.fillPath(shape, ink);
    }
    QColor foreground = colors.foreground;
    // A disabled button dims only its icon, to 38% opacity; the surface keeps its colour.
    if (!isEnabled())
        foreground.setAlphaF(0.38f);
    // Centres an 18 px square: a 120×36 button has its centre at (60, 18), so the icon box starts
    // at (51, 9).
    const QRectF box(QRectF(rect()).center() - QPointF(iconSize, iconSize) / 2,
                     QSizeF(iconSize, iconSize));
    app_icon::paint(painter, box, m_iconName, foreground);
}

QuickActionToggleButton::QuickActionToggleButton(const QString& key, const QString& iconName,
                                                 const QString& onToolTip,
                                                 const QString& offToolTip, QWidget* parent)
    : QuickActionButton(key, iconName, offToolTip, parent)
    , m_onToolTip(onToolTip)
    , m_offToolTip(offToolTip)
{
    // A click does not change the button's own state; it only asks for the flip, and the owner
    // confirms it through setValue.
    connect(this, &QAbstractButton::clicked, this, [this] { emit valueChangeRequested(!value()); });
}

void QuickActionToggleButton::setValue(bool value)
{
    setActive(value);
    // The tooltip, and with it the accessible name, follows the value.
    setToolTipText(value ? m_onToolTip : m_offToolTip);
}

} // namespace vellora

#include "moc_quick_action_button.cpp"
