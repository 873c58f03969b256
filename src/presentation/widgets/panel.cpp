#include "presentation/widgets/panel.h"

#include "presentation/theme/app_shapes.h"
#include "presentation/theme/app_theme_data.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vellora {

Panel::Panel(QWidget* child, const QMargins& padding, QWidget* parent)
    : QWidget(parent)
    , m_child(child)
{
    setAttribute(Qt::WA_NoSystemBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding);
    layout->setSpacing(0);
    if (m_child)
        layout->addWidget(m_child);
}

void Panel::setTheme(const AppThemeData& theme)
{
    m_surface = appBackgroundTheme(theme).resolvePanelSurfaceColor(theme.colorScheme.surface);
    // A scheme without an outline role falls back to the colour of text on the surface.
    const quint32 outline =
        theme.colorScheme.outline ? theme.colorScheme.outline : theme.colorScheme.onSurface;
    const AppBorderSide side = appBorderSide(outline);
    m_outline = side.color;
    m_outlineWidth = side.width;
    m_shadow.setShadows(appPanelShadows(theme), m_cornerRadius);
    update();
}

void Panel::setCornerRadius(qreal radius)
{
    m_cornerRadius = radius;
    update();
}

void Panel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline is drawn inside the box, centred on a line half its width in.
    const qreal inset = m_outlineWidth / 2;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath path;
    path.addRoundedRect(box, m_cornerRadius - inset, m_cornerRadius - inset);
    painter.fillPath(path, QColor::fromRgba(m_surface));
    painter.setPen(QPen(QColor::fromRgba(m_outline), m_outlineWidth));
    painter.drawPath(path);
}

} // namespace vellora
