/*
 * A fixed-size square widget that paints the "search" icon centred in it and lets mouse events
 * pass through to the field beneath; setColor stores the colour and repaints.
 */
#include "presentation/screens/workspace_search/search_field_icon_slot.h"

#include "presentation/widgets/app_icon.h"

#include <QPainter>

namespace vellora {

SearchFieldIconSlot::SearchFieldIconSlot(int slotSide, int iconSize, QWidget* parent)
    : QWidget(parent)
    , m_iconSize(iconSize)
{
    setFixedSize(slotSide, slotSide);
    // With this attribute set, clicks on the icon reach the search field beneath it instead of
    // stopping here.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SearchFieldIconSlot::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void SearchFieldIconSlot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF glyph(0, 0, m_iconSize, m_iconSize);
    // The glyph is moved so its centre meets the slot's centre. For example, a 16 px icon in a 32
    // px slot is shifted by 8 and drawn from 8 to 24.
    app_icon::paint(painter, glyph.translated(QRectF(rect()).center() - glyph.center()),
                    QStringLiteral("search"), m_color);
}

} // namespace vellora
