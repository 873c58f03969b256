/*
 * Paints a count pill that hangs over the top-right corner of an anchor widget and keeps it there.
 * The constructor watches the anchor and every ancestor below the badge's parent, because a move
 * or resize of any of them shifts the anchor. Count and theme changes, and each watched move,
 * resize, show or hide, call follow(), which hides the badge or recomputes its geometry. The
 * widget geometry is the pill plus room for the glow on every side; paintEvent and pillGeometry
 * take that room off again.
 */
#include "presentation/widgets/floating_count_badge.h"

#include "presentation/theme/app_soft_shadows.h"
#include "presentation/theme/app_theme_data.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vellora {

namespace {

QFont countFont()
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(FloatingCountBadge::textPixelSize);
    font.setBold(true);
    return font;
}

// glowRoom and paintEvent both build the shadow from this one description, so the room reserved
// around the pill matches the glow that is painted.
std::vector<AppShadow> glowOf(quint32 color)
{
    return {AppShadow{.color = color, .blurRadius = 10, .spreadRadius = 0, .offset = {0, 2}}};
}

} // namespace

FloatingCountBadge::FloatingCountBadge(QWidget* anchor, QWidget* parent)
    : QWidget(parent)
    , m_anchor(anchor)
{
    // Clicks on the part that sticks out over the button pass through to what lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    // Every widget between the button and the parent may move the button.
    for (QWidget* each = anchor; each && each != parent; each = each->parentWidget())
        each->installEventFilter(this);
    hide();
}

FloatingCountBadge::~FloatingCountBadge() = default;

void FloatingCountBadge::setCount(int count)
{
    // An unchanged count skips the relayout and repaint.
    if (count == m_count)
        return;
    m_count = count;
    setAccessibleName(QString::number(count));
    follow();
    update();
}

void FloatingCountBadge::setTheme(const AppThemeData& theme)
{
    const AppGradientGlowTokens accent = appAccentGradientGlow(theme);
    m_gradientStart = accent.start;
    m_gradientEnd = accent.end;
    m_glow = accent.glow;
    follow();
    update();
}

QSize FloatingCountBadge::pillSize() const
{
    const qreal textWidth = QFontMetricsF(countFont()).horizontalAdvance(QString::number(m_count));
    // Example: a text advance of 13.2 px rounds up to 14, plus 2 × 5 padding gives 24 wide; the
    // height 11 + 2 × 2 = 15 is raised to minDiameter, 20, so a single digit stays a circle.
    const int width = int(std::ceil(textWidth)) + 2 * horizontalPadding;
    return {std::max(width, minDiameter),
            std::max(textPixelSize + 2 * verticalPadding, minDiameter)};
}

QMargins FloatingCountBadge::glowRoom() const
{
    return appSoftShadowPixelMargins(glowOf(m_glow));
}

QRect FloatingCountBadge::pillGeometry() const
{
    return geometry().marginsRemoved(glowRoom());
}

void FloatingCountBadge::follow()
{
    // A count of 0 or below, a destroyed anchor (the QPointer turns null) or an anchor hidden
    // relative to the parent each hide the badge.
    const bool shown = m_count > 0 && m_anchor && m_anchor->isVisibleTo(parentWidget());
    if (!shown) {
        hide();
        return;
    }
    const QPoint corner = m_anchor->mapTo(parentWidget(), QPoint(m_anchor->width(), 0));
    const QSize pill = pillSize();
    // The pill's right edge ends overhang px beyond the anchor's right edge, and its top sits
    // overhang px above the anchor's top.
    const QRect box(QPoint(corner.x() + overhang - pill.width(), corner.y() - overhang), pill);
    setGeometry(box.marginsAdded(glowRoom()));
    show();
    // Keeps the badge painted above its siblings, the button included.
    raise();
}

bool FloatingCountBadge::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        follow();
        break;
    default:
        break;
    }
    // The filter only watches; events still reach their target.
    return QWidget::eventFilter(watched, event);
}

void FloatingCountBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = QRectF(rect()).marginsRemoved(QMarginsF(glowRoom()));
    const qreal radius = pill.height() / 2;
    paintSoftShadows(painter, pill, radius, glowOf(m_glow));
    QLinearGradient gradient(pill.topLeft(), pill.bottomRight());
    gradient.setColorAt(0, QColor::fromRgba(m_gradientStart));
    gradient.setColorAt(1, QColor::fromRgba(m_gradientEnd));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(pill, radius, radius);
    painter.setFont(countFont());
    painter.setPen(Qt::white);
    painter.drawText(pill, Qt::AlignCenter, QString::number(m_count));
}

} // namespace vellora
