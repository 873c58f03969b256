/*
 * Draws a small one-line label, on a rounded fill when asked, from a Look value. Look::of picks
 * the colours from a theme, and layOutLabel turns the label into a laid-out text on the scaled
 * application font. The widget keeps both and lays the text out again only when the wording, style
 * or scale changes. The static paint lets other code draw the same badge without a widget, given a
 * Look and its laid-out text.
 */
#include "presentation/widgets/meta_badge.h"

#include "presentation/theme/app_theme_data.h"

#include <QGuiApplication>
#include <QPainter>

#include <cmath>

namespace vellora {

MetaBadge::Look MetaBadge::Look::of(const AppThemeData& theme, const QString& label,
                                    qreal textScale, bool filled, std::optional<quint32> background,
                                    std::optional<quint32> foreground)
{
    const MaterialColorScheme& scheme = theme.colorScheme;
    // A zero highest container counts as unset, so the badge falls back to the plain surface.
    const quint32 container =
        scheme.surfaceContainerHighest != 0 ? scheme.surfaceContainerHighest : scheme.surface;
    return {label,
            theme.textTheme.labelSmall,
            textScale,
            foreground.value_or(scheme.onSurface),
            background.value_or(container),
            filled};
}

LaidOutText MetaBadge::layOutLabel(const Look& look)
{
    // The application font, as the timeline measures the badges.
    const QFont font = scaledTextFont(QGuiApplication::font(), look.textStyle, look.textScale);
    return LaidOutText(look.label, font, scaledLineHeight(look.textStyle, font, look.textScale),
                       TextLayoutLimits{1, false});
}

MetaBadge::MetaBadge(QWidget* parent)
    : QWidget(parent)
    , m_text(layOutLabel(m_look))
{
    setAttribute(Qt::WA_TranslucentBackground);
}

MetaBadge::~MetaBadge() = default;

void MetaBadge::setLook(const Look& look)
{
    if (look == m_look)
        return;
    // Colours and fill change only the painting, so they need an update but no new layout or size.
    const bool relayOut = look.label != m_look.label || look.textStyle != m_look.textStyle ||
                          look.textScale != m_look.textScale;
    m_look = look;
    if (relayOut) {
        m_text = layOutLabel(m_look);
        setAccessibleName(m_look.label);
        updateGeometry();
    }
    update();
}

QSizeF MetaBadge::badgeSize() const
{
    return {m_text.width() + 2 * horizontalPadding, m_text.height() + 2 * verticalPadding};
}

QSize MetaBadge::sizeHint() const
{
    const QSizeF size = badgeSize();
    // Rounded up so the hint never cuts the fractional badge: a label 30.4 wide gives 44.4, shown
    // as 45.
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

void MetaBadge::paint(QPainter& painter, const QRectF& box, const Look& look,
                      const LaidOutText& text)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (look.filled) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(look.background));
        painter.drawRoundedRect(box, cornerRadius, cornerRadius);
    }
    painter.setPen(QColor::fromRgba(look.foreground));
    const QPointF topLeft(box.x() + (box.width() - text.width()) / 2,
                          box.y() + (box.height() - text.height()) / 2);
    text.draw(painter, topLeft);
    painter.restore();
}

void MetaBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_look, m_text);
}

} // namespace vellora

#include "moc_meta_badge.cpp"
